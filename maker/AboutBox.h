// The about box: the product picture, name and credits, and the contacts
// (web site, support mail, ICQ). The web and mail labels open the shell's
// browser and mail program; hovering them explains them in the status panel.
#pragma once

#include <windows.h>

#include "win/Controls.h"
#include "win/Form.h"
#include "win/Handles.h"

namespace lmv {

class MainWindow;

class AboutBox : public win::Form {
 public:
  static constexpr const wchar_t* kIcqNumber = L"123-456-789";

  explicit AboutBox(MainWindow& main);
  ~AboutBox() override;

  // The web address and the mail address, clicked: the browser on the web
  // site, the mail program on a new mail to support.
  void OpenWebSite();
  void WriteToSupport();

  // ---- Components.
  win::PaintBox Image1;
  win::Label Label1, Label2, Label3;
  win::GroupBox GroupBox2;
  win::Label Label7, Label6;   // "Home Page  - " and the web address
  win::Label Label8, Label9;   // "EmailSupport-" and the mail address
  win::Label Label10, Label11; // "ICQ Support - " and the number
  // Closes the box; Enter and Esc press it.
  win::Button ok;
  win::StatusBar st5;

 protected:
  void DpiChanged() override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void ClearStatus();
  // The contacts group and the OK button reach to the box's right edge,
  // whatever width a change of DPI gives the box; a box made narrower than
  // its texts need is widened again.
  void PlaceOnTheRight();
  // Places the contact values after their captions and widens the box when
  // the texts need more room than the design gives them.
  void FitTexts();
  MainWindow& main_;
  win::IconHandle ownIcon_, ownSmallIcon_;
  // The width (design units) the texts need, from FitTexts.
  int textWidth_ = 269;
  bool widening_ = false;
};

}  // namespace lmv
