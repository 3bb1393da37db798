/*
 * Builds the options dialog's three pages and carries their values into the main window. The
 * constructor wires each control to its handler, and PlaceTickLabels lines the number labels up
 * under both track bars, at creation and after each DPI change. Apply copies the step, interval,
 * mode, music path and, when the field was edited, the password into MainWindow's fields and live
 * objects, then closes. Closing by either button runs ClearInputOnClose, which wipes the password
 * entry.
 */
#include "maker/OptionsDialog.h"

#include "maker/MainWindow.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "maker/GlyphPaint.h"
#include "maker/PasswordProtection.h"
#include "maker/Texts.h"
#include "win/Prompt.h"
#include "win/Shell.h"
#include "win/Text.h"

namespace lmv {

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);

}  // namespace

OptionsDialog::OptionsDialog(MainWindow& main) : main_(main) {
  Create({.caption = Tr(MakerText::OptionsTitle),
          .owner = &main,
          .clientWidth = 373,
          .clientHeight = 251,
          .border = win::BorderStyle::Single,
          .minimizeBox = false,
          .maximizeBox = false,
          .position = win::FormPosition::OwnerCenter});

  StatusBar1.Create(this, {});
  // As in a Windows dialog: Enter applies, Esc cancels.
  ok.Create(this, {.text = Tr(MakerText::Apply), .bounds = {204, 204, 80, 25}, .defaultButton = true});
  // Apply closes the dialog itself after writing back, so this handler needs no further step.
  ok.onClick = [this] { Apply(); };
  otmena.Create(this, {.text = Tr(MakerText::Cancel), .bounds = {289, 204, 80, 25}, .cancelButton = true});
  otmena.onClick = [this] { Close(); };

  PageControl1.Create(this, {.bounds = {3, 3, 367, 197}});
  // The callback indexes a three-entry table, so only images 0..2 may be passed to AddPage: 0
  // slide, 1 music, 2 more.
  PageControl1.SetImages(3, [](HDC dc, const RECT& area, int index, int) {
    const GlyphKind images[] = {GlyphKind::TabSlide, GlyphKind::TabMusic, GlyphKind::TabMore};
    PaintGlyph(dc, area, images[index]);
  });
  TabSheet1 = &PageControl1.AddPage(Tr(MakerText::TabSlide), 0);
  TabSheet2 = &PageControl1.AddPage(Tr(MakerText::TabMusic), 1);
  TabSheet3 = &PageControl1.AddPage(Tr(MakerText::TabMore), 2);

  // "Слайд": the mode, the interval and the transition step.
  regim.Create(TabSheet1, {.text = Tr(MakerText::ModeGroup),
                           .items = {Tr(MakerText::ModeClick), Tr(MakerText::ModeInterval)},
                           .itemIndex = 0,
                           .bounds = {4, 1, 353, 46}});
  // Switching the mode only enables or disables the interval bar; nothing reaches the main window
  // until Apply.
  regim.onClick = [this] { EnableIntervalForMode(); };
  const win::FontSpec labelFont{.face = L"Tahoma", .size = 8, .bold = true};
  GroupBox1.Create(TabSheet1, {.text = Tr(MakerText::IntervalGroup), .bounds = {4, 49, 353, 58}});
  // The interval is in milliseconds. With a tick every 1000 from 1000 to 10000 the bar has ten
  // ticks, which the labels "1".."10" name. It starts disabled because the mode starts at item 0,
  // click.
  tbDisplayInterval.Create(&GroupBox1, {.min = 1000,
                                        .max = 10000,
                                        .position = 3000,
                                        .lineSize = 2000,
                                        .pageSize = 500,
                                        .tickFrequency = 1000,
                                        .bounds = {6, 12, 341, 28},
                                        .enabled = false});
  GroupBox2.Create(TabSheet1, {.text = Tr(MakerText::StepGroup), .bounds = {4, 109, 353, 58}});
  // The step is 1..10 with one tick per value, so its ten labels also match the ticks one to one.
  timef.Create(&GroupBox2, {.min = 1,
                            .max = 10,
                            .position = 5,
                            .lineSize = 1,
                            .pageSize = 2,
                            .tickFrequency = 1,
                            .bounds = {6, 12, 341, 28}});
  // The labels start at a provisional place; PlaceTickLabels moves each one and keeps the width
  // and height the label reports.
  for (int i = 0; i < 10; ++i) {
    IntervalLabels[i].Create(&GroupBox1, {.text = std::to_wstring(i + 1), .bounds = {0, 38, 0, 0},
                                          .font = labelFont, .textColor = kBlue});
    StepLabels[i].Create(&GroupBox2, {.text = std::to_wstring(i + 1), .bounds = {0, 38, 0, 0},
                                      .font = labelFont, .textColor = kBlue});
  }
  PlaceTickLabels();

  // "Музыка".
  GroupBox3.Create(TabSheet2, {.text = Tr(MakerText::MusicGroup), .bounds = {4, 2, 353, 82}});
  CheckBox1.Create(&GroupBox3, {.text = Tr(MakerText::MusicOn), .bounds = {10, 20, 200, 17}});
  CheckBox1.onClick = [this] { FollowMusicBox(); };
  // It is read-only, so the path can come only from ChooseMusicFile.
  Edit1.Create(&GroupBox3, {.bounds = {10, 47, 300, 21}, .visible = false, .readOnly = true});
  SpeedButton1.Create(&GroupBox3, {.bounds = {315, 43, 29, 29},
                                   .visible = false,
                                   .hint = Tr(MakerText::ChooseMusicHint),
                                   .glyph = GlyphPainterFor(GlyphKind::ChooseFile)});
  SpeedButton1.onClick = [this] { ChooseMusicFile(); };

  // "Еще": the password.
  GroupBox4.Create(TabSheet3, {.text = Tr(MakerText::PasswordGroup), .bounds = {4, 2, 353, 56}});
  pass.Create(&GroupBox4, {.bounds = {10, 23, 333, 21}, .password = true});
  // Any edit marks the field as touched, so Apply then takes its content as the new password.
  pass.onChange = [this] { passUntouched_ = false; };

  // This runs on every close: after Apply's Close and after Cancel or Esc.
  onClose = [this] { ClearInputOnClose(); };
}

OptionsDialog::~OptionsDialog() {
  // It is dropped first, so a close during destruction does not run ClearInputOnClose on members
  // being torn down.
  onClose = nullptr;
  // The main window's pointer is cleared only while it still points here, so a newer dialog set
  // since is left in place.
  if (main_.Options() == this) main_.SetOptionsDialog(nullptr);
}

// Each label i (0..9) is centred at first + MulDiv(span, i, 9), where first is the thumb's centre
// at the channel's left end and span is how far that centre can travel. For example, a 321-px
// channel with an 11-px thumb gives span 310: "5" (i=4) sits 138 px right of first (MulDiv rounds
// 137.8), and "10" sits 310 px right.
void OptionsDialog::PlaceTickLabels() {
  for (auto [bar, labels] : {std::pair{&tbDisplayInterval, IntervalLabels}, std::pair{&timef, StepLabels}}) {
    RECT channel{}, thumb{};
    SendMessageW(bar->hwnd(), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    SendMessageW(bar->hwnd(), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    // The bar and its labels share a group box, so adding the bar's left edge turns channel
    // coordinates into the labels' coordinates.
    RECT at = bar->BoundsPx();
    int thumbW = thumb.right - thumb.left;
    int first = at.left + channel.left + thumbW / 2;
    int span = (channel.right - channel.left) - thumbW;
    for (int i = 0; i < 10; ++i) {
      win::Label& label = labels[i];
      RECT lr = label.BoundsPx();
      int w = lr.right - lr.left, h = lr.bottom - lr.top;
      int x = first + MulDiv(span, i, 9) - w / 2;
      label.SetBoundsPx(x, at.bottom, w, h);
    }
  }
}

void OptionsDialog::DpiChanged() {
  // The base class runs first, so the bars already have their new size when their channels are
  // measured.
  win::Form::DpiChanged();
  PlaceTickLabels();
}

void OptionsDialog::EnableIntervalForMode() { tbDisplayInterval.SetEnabled(regim.ItemIndex() == 1); }

void OptionsDialog::ShowPasswordPlaceholder() {
  pass.SetText(kPasswordPlaceholder);
  // The flag is set after SetText, since the change handler may fire and clear it.
  passUntouched_ = true;
}

// The field is emptied and marked untouched, so a following Apply leaves the password as it is.
void OptionsDialog::ClearPassword() {
  pass.Wipe();
  passUntouched_ = true;
}

// Each setting goes both into the main window's text field and into the object that uses it. For
// example, the slider at 4000 gives Memo1 "4000" and Timer1 an interval of 4000 ms, so the preview
// follows without re-reading the fields.
void OptionsDialog::Apply() {
  int step = timef.Position();
  main_.timeeffect = std::to_wstring(step);
  main_.SlideView1.view().SetStep(step);
  int interval = tbDisplayInterval.Position();
  main_.Memo1 = std::to_wstring(interval);
  main_.Timer1.SetInterval(static_cast<UINT>(interval));
  // Item 1 is interval mode and item 0 is click mode; any other index leaves r and ClickMode as
  // they were.
  if (regim.ItemIndex() == 1) {
    main_.r = L"1";
    main_.ClickMode = false;
  } else if (regim.ItemIndex() == 0) {
    main_.r = L"0";
    main_.ClickMode = true;
  }
  main_.music = Edit1.Text();
  // An untouched field keeps the current password, so the placeholder text never becomes one.
  if (!passUntouched_) {
    const win::SecretText typed(pass);
    // An emptied field removes both the password record and the held key.
    if (typed.empty()) {
      main_.ClearPassword();
    } else {
      // The record and the key that seals the builds' pictures and music, at
      // once on two threads; each folds the Latin letters to capitals itself.
      win::BusyCursor busy;
      main_.SetPassword(ProtectWithPassword(typed.view()));
    }
  }
  Close();
}

void OptionsDialog::ClearInputOnClose() {
  // A box ticked without a chosen file is unticked again.
  if (Edit1.Text().empty()) CheckBox1.SetChecked(false);
  pass.Wipe();
}

void OptionsDialog::FollowMusicBox() {
  // Unticking clears main_.music at once rather than at Apply, so Cancel does not bring the music
  // back.
  if (!CheckBox1.Checked()) {
    Edit1.SetText(L"");
    Edit1.Hide();
    SpeedButton1.Hide();
    main_.music.clear();
  } else {
    // Ticking starts from an empty field; an earlier path is not reused.
    Edit1.SetText(L"");
    Edit1.Show();
    SpeedButton1.Show();
  }
}

void OptionsDialog::ChooseMusicFile() {
  win::FileDialogOptions options;
  options.title = Tr(MakerText::MusicTitle);
  options.filter = kMusicFilter;
  // On Cancel the field stays as it was; when several files are chosen, only the first is used.
  std::vector<std::wstring> chosen = win::CurrentPrompts().OpenFiles(hwnd(), options);
  if (!chosen.empty()) Edit1.SetText(chosen.front());
}

}  // namespace lmv
