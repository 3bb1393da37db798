// The picture files the maker lists and previews: a folder's pictures, how
// the list shows a path, and decoding a file by its extension.
#pragma once

#include <string>
#include <vector>

#include "engine/raster/Bitmap.h"
#include "win/Controls.h"

namespace lmv {

// The picture files of one folder (not its subfolders) for the add-folder
// command: for each mask in the order "*.jpg", "*.jpeg", "*.bmp", "*.png",
// every entry the system finds, folders and hidden files included, except
// names that begin with "."; each as `folder` + "\" + name.
std::vector<std::wstring> FolderPictures(const std::wstring& folder);

// How the picture list shows a path: the file's name, then its folder.
win::ListBox::ItemDisplay PictureListDisplay(const std::wstring& path);

// Decodes a picture file by its extension (".jpg", ".jpeg", ".bmp", ".png").
// Throws for an unknown extension, a file that cannot be read or a damaged picture.
Bitmap LoadPictureFile(const std::wstring& path);
// The same, reduced for a slide view that shows it in an area of
// areaWidth x areaHeight (DecodePictureForShow).
Bitmap LoadPictureFile(const std::wstring& path, int areaWidth, int areaHeight);

}  // namespace lmv
