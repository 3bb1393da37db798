// Every text the maker shows, in Russian and in English (common/TextTable.h).
// The windows, menus, dialogs and messages take their texts from here, by
// name: Tr(MakerText::BuildDone) in the interface's language.
//
// To add a text: its name before Count below, and its text in both tables of
// maker/Texts.cpp, in the same place as here; the build stops when a table
// misses it or its %1 marks differ between the languages.
#pragma once

#include "common/Language.h"

namespace lmv {

enum class MakerText {
  // The main window and its messages.
  Title,
  PictureList,
  PictureCount,  // %1: how many
  MovePictures,
  ChooseFolder,
  NoPictures,
  ConfirmDelete,
  ConfirmNewProject,
  // Project files.
  OpenProjectTitle,
  SaveProjectTitle,
  SaveCaption,
  SaveAsCaption,
  AskSaveNewProject,
  AskSaveProject,     // %1: the project's name
  ProjectUnreadable,  // %1: the file
  NotAProject,        // %1: the file
  // Building.
  BuildTitle,
  BuildFilter,
  BuildDone,
  SlideshowNotBuilt,
  WrongPassword,
  ScreensaverBuildTitle,
  ScreensaverBuildFilter,
  ScreensaverBuildDone,
  ScreensaverNotBuilt,
  ScreensaverNeedsNoPassword,
  WebBuildTitle,
  WebBuildFilter,
  WebBuildDone,
  WebSlideshowNotBuilt,
  WebSilentWma,
  WebTooLarge,
  WebTooLargeQuestion,  // %1: the page's size in megabytes
  WebReduceTo1920,
  WebReduceTo2560,
  WebKeepAsItIs,
  WebNothingToReduce,   // %1: the long side in pixels, %2: the size in megabytes
  WebReduced,           // %1: the long side in pixels, %2: how many, %3: the size in megabytes
  WebStillTooLarge,
  WebNotReduced,
  // Help, updates.
  HelpMissing,
  HelpMissingCaption,
  UpdateConnectionFailed,
  UpdateLatest,
  UpdateAvailable,
  // The tool buttons' hints.
  HintOpenProject,
  HintSaveProject,
  HintPlay,
  HintStop,
  HintBuild,
  HintOptions,
  HintMusic,
  HintWebSite,
  HintHelp,
  HintAbout,
  // The menus.
  MenuFile,
  MenuAddFiles,
  MenuAddFolder,
  MenuOpenProject,
  MenuNewProject,
  MenuPlay,
  MenuStop,
  MenuExit,
  MenuOperations,
  MenuBuild,
  MenuBuildWeb,
  MenuBuildScreensaver,
  MenuOptions,
  MenuMusic,
  MenuHelp,
  MenuHelpTopics,
  MenuWebSite,
  MenuCheckUpdates,
  MenuSupport,
  MenuAbout,
  MenuRemove,
  // The options dialog.
  OptionsTitle,
  Apply,
  Cancel,
  TabSlide,
  TabMusic,
  TabMore,
  ModeGroup,
  ModeClick,
  ModeInterval,
  IntervalGroup,
  StepGroup,
  MusicGroup,
  MusicOn,
  ChooseMusicHint,
  MusicTitle,
  PasswordGroup,
  // The about box.
  AboutVersion,
  AboutCredits,
  AboutContacts,
  AboutVisitSite,
  AboutWriteMail,
  // The password question before a build.
  PasswordInstruction,
  Accept,
  // Pictures that cannot stand in the list: the reasons and the messages.
  ReasonFolder,
  ReasonNotPicture,
  ReasonEmpty,
  ReasonNotKind,    // %1: JPEG, PNG or BMP
  ReasonOtherKind,  // %1: the kind found, %2: the kind named
  ReasonDamaged,
  ReasonUnreadable,
  ReasonUnreadableWhy,  // %1: the system's reason
  AndMore,              // %1: how many more
  NotAddedOne,
  NotAddedMany,
  OnlyWholePictures,
  CheckThisFile,
  CheckTheseFiles,
  NotBuiltOne,
  NotBuiltMany,
  RemoveIt,
  RemoveThem,
  // Files that cannot be opened, read or written (maker/ErrorText.h): what
  // happened, the system's reason, what to do.
  FileOpenFailed,   // %1: the file
  FileReadFailed,   // %1: the file
  FileWriteFailed,  // %1: the file
  FileDamaged,      // %1: the file
  WordsFileNotFound,
  WordsFolderNotFound,
  WordsDiskNotFound,
  WordsAccessDenied,
  WordsWriteProtected,
  WordsFileBusy,
  WordsDiskFull,
  WordsTooLarge,
  WordsNotReady,
  WordsBadName,
  WordsPathTooLong,
  WordsFileCut,
  WordsDamaged,
  WordsNetwork,
  WordsNoMemory,
  WordsDiskError,
  WordsSystemError,  // %1: the error's number
  AdviceMissingRead,
  AdviceMissingWrite,
  AdviceDeniedRead,
  AdviceDeniedWrite,
  AdviceBusy,
  AdviceDiskFull,
  AdviceTooLarge,
  PictureDamaged,
  Count
};

// The text in the current language, or in `language`.
const wchar_t* Tr(MakerText id);
const wchar_t* Tr(MakerText id, Language language);

// The help file of a language, beside lmv.exe: Help.chm (Russian),
// Help-en.chm (English).
const wchar_t* HelpFileName(Language language);

}  // namespace lmv
