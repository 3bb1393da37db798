// One window with every control of the toolkit, laid out like the maker's
// main window with the options dialog's pages beside it. Start with
// "--dpi 144" to see it scaled as on a 150 % monitor, "--page 1" or
// "--page 2" to open on another tab.

#include <windows.h>
#include <shellapi.h>

#include <cmath>
#include <cwchar>
#include <string>

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Form.h"
#include "win/Menu.h"
#include "win/Prompt.h"
#include "win/Timer.h"

using namespace lmv::win;

namespace {

// Simple crisp glyphs drawn with GDI at any DPI.
void DrawGlyph(HDC dc, const RECT& r, int kind, bool enabled, int dpi) {
  int w = r.right - r.left, h = r.bottom - r.top;
  int pen = std::max(1, MulDiv(2, dpi, 96));
  COLORREF colors[] = {RGB(0x2f, 0x6d, 0xb5), RGB(0x3a, 0x9a, 0x3a), RGB(0xc0, 0x50, 0x20), RGB(0x80, 0x40, 0xa0)};
  COLORREF c = enabled ? colors[kind % 4] : GetSysColor(COLOR_GRAYTEXT);
  Brush brush(CreateSolidBrush(c));
  Pen outline(CreatePen(PS_SOLID, pen, c));
  SelectObjectScope sb(dc, brush);
  SelectObjectScope sp(dc, outline);
  int cx = r.left + w / 2, cy = r.top + h / 2, s = std::min(w, h) / 3;
  switch (kind % 5) {
    case 0: {  // play
      POINT pts[] = {{cx - s, cy - s}, {cx + s, cy}, {cx - s, cy + s}};
      Polygon(dc, pts, 3);
      break;
    }
    case 1:  // stop
      Rectangle(dc, cx - s, cy - s, cx + s, cy + s);
      break;
    case 2:  // folder
      RoundRect(dc, cx - s - s / 2, cy - s + s / 3, cx + s + s / 2, cy + s, s / 2, s / 2);
      break;
    case 3:  // disc
      Ellipse(dc, cx - s, cy - s, cx + s, cy + s);
      break;
    default: {  // star
      POINT pts[10];
      for (int i = 0; i < 10; ++i) {
        double a = -3.14159265 / 2 + i * 3.14159265 / 5;
        int rr = (i % 2) ? s / 2 : s;
        pts[i] = POINT{cx + static_cast<int>(rr * std::cos(a)), cy + static_cast<int>(rr * std::sin(a))};
      }
      Polygon(dc, pts, 10);
    }
  }
}

class DemoForm : public Form {
 public:
  // Creation order matters for layout. The toolbar is Top. The list group box and the splitter are
  // both Right: the list, created first, takes the right edge and the splitter sits left of it.
  // The pages are Client and fill what is left.
  DemoForm() {
    Create({.caption = L"Лумивер — демонстрация",
            .width = 760,
            .height = 567,
            .minWidth = 695,
            .minHeight = 500,
            .position = FormPosition::ScreenCenter});
    // Each .bind receives a pointer to its menu item, so pl_ and s_ can later show or hide the
    // Play and Stop entries. Stop starts hidden, so only one of the two is in the menu at a time.
    menu_ = std::make_unique<MainMenu>(std::vector<MenuSpec>{
        {.caption = L"Файл",
         .items = {{.caption = L"Добавить файлы", .shortcut = L"Ctrl+F", .onClick = [this] { AddFiles(); }},
                   {.caption = L"-"},
                   {.caption = L"Проиграть!", .shortcut = L"Alt+P", .onClick = [this] { TogglePlay(true); }, .bind = &pl_},
                   {.caption = L"Остановить", .shortcut = L"Alt+S", .onClick = [this] { TogglePlay(false); },
                    .visible = false, .bind = &s_},
                   {.caption = L"-"},
                   {.caption = L"Выход", .onClick = [this] { Close(); }}}},
        {.caption = L"Справка", .items = {{.caption = L"О программе", .shortcut = L"F1", .onClick = [this] { About(); }}}}});
    // The form gets a raw pointer; the menu itself stays owned by menu_ for the form's lifetime.
    SetMenu(menu_.get());
    // popup_ is declared before pictures_, so pictures_, which keeps a raw pointer to it, is
    // destroyed first.
    popup_ = std::make_unique<PopupMenu>(std::vector<MenuSpec>{
        {.caption = L"Добавить файлы", .onClick = [this] { AddFiles(); }},
        {.caption = L"Удалить", .onClick = [this] { DeleteSelected(); }}});

    // Width 0 because Align::Top stretches the toolbar across the form; only its height of 53
    // design units counts.
    toolbar_.Create(this, {.bounds = {0, 0, 0, 53}, .align = Align::Top});
    const wchar_t* hints[] = {L"Проиграть", L"Остановить", L"Открыть проект", L"Сохранить проект", L"Настройки слайдшоу"};
    for (int i = 0; i < 5; ++i) {
      // x is 2 + i * 50, plus 8 from the third button on. That gives 2, 52, 110, 160 and 210, a
      // gap between the play and stop pair and the rest.
      tools_[i].Create(&toolbar_, {.bounds = {2 + i * 50 + (i >= 2 ? 8 : 0), 2, 48, 48},
                                   .hint = hints[i],
                                   .glyph = [i](HDC dc, const RECT& r, bool en, int dpi) { DrawGlyph(dc, r, i, en, dpi); }});
      tools_[i].onClick = [this, i] { status_.SetPanelText(0, std::wstring(L"Нажата кнопка ") + std::to_wstring(i + 1)); };
    }
    // Disabled, so its glyph is drawn in the grey text colour.
    tools_[4].SetEnabled(false);

    status_.Create(this, {.panelWidths = {200, -1}, .sizeGrip = true});
    status_.SetPanelText(1, L"Строка состояния");

    list_.Create(this, {.bounds = {0, 0, 260, 0}, .align = Align::Right});
    list_.SetText(L"Список картинок");
    // Client takes what the two Bottom panels leave, even though they are created later. Bottoms
    // go first in creation order: move_ lowest, count_ above it.
    pictures_.Create(&list_, {.align = Align::Client});
    pictures_.SetPopupMenu(popup_.get());
    for (const wchar_t* p : {L"C:\\Pictures\\Море.jpg", L"C:\\Pictures\\Горы.png", L"C:\\Pictures\\Лес.bmp",
                             L"C:\\Pictures\\Город.jpeg"})
      pictures_.Add(p);
    // Two selected items give Delete and the popup's Delete something to act on at once.
    pictures_.SetSelected(1, true);
    pictures_.SetSelected(2, true);
    // The key is not zeroed, so the list still gets Delete after the items are removed.
    pictures_.onKeyDown = [this](int& key, Shift) {
      if (key == VK_DELETE) DeleteSelected();
    };
    move_.Create(&list_, {.text = L"Перемещение картинок по списку ", .bounds = {0, 0, 0, 28}, .align = Align::Bottom});
    // Height 0 because Align::Right gives the spin button the full height of move_.
    spin_.Create(&move_, {.bounds = {0, 0, 20, 0}, .align = Align::Right});
    // Up moves the focused item toward the start of the list and Down toward the end, both
    // wrapping (see MoveCurrent).
    spin_.onUpClick = [this] { MoveCurrent(-1); };
    spin_.onDownClick = [this] { MoveCurrent(+1); };
    count_.Create(&list_, {.text = L"Кол-во: 4", .bounds = {0, 0, 0, 24}, .align = Align::Bottom});
    splitter_.Create(this, {.align = Align::Right, .size = 10, .minSize = 227});

    pages_.Create(this, {.align = Align::Client});
    // Image i draws glyph kind i + 2 (folder, disc, star), in the three pages' order.
    pages_.SetImages(3, [](HDC dc, const RECT& r, int index, int dpi) { DrawGlyph(dc, r, index + 2, true, dpi); });
    Page& slide = pages_.AddPage(L"Слайд", 0);
    Page& music = pages_.AddPage(L"Музыка", 1);
    Page& more = pages_.AddPage(L"Еще", 2);

    mode_.Create(&slide, {.text = L"Режим показа слайдов",
                          .items = {L"Использовать клик мышью", L"Использовать интервал (в секундах)"},
                          .itemIndex = 0,
                          .bounds = {8, 8, 330, 64}});
    // Only the interval mode enables the track bar; it is created disabled to match the initial
    // index 0.
    mode_.onClick = [this] { interval_.SetEnabled(mode_.ItemIndex() == 1); };
    intervalGroup_.Create(&slide, {.text = L"Интервал между показом кадров", .bounds = {8, 80, 330, 84},
                                   .textColor = RGB(0, 0, 255)});
    interval_.Create(&intervalGroup_, {.min = 1000, .max = 10000, .position = 3000, .lineSize = 2000, .pageSize = 500,
                                       .tickFrequency = 1000, .bounds = {8, 20, 314, 30}, .enabled = false});
    interval_.onChange = [this] { status_.SetPanelText(0, L"Интервал: " + std::to_wstring(interval_.Position())); };
    FontSpec blueBold{.bold = true};
    for (int i = 0; i < 10; ++i) {
      // Ten labels at x = 18 + i * 32 (18, 50 … 306), one per thousand of the 1000–10000 range.
      // Width and height 0 let each label size itself to its text.
      tickLabels_[i].Create(&intervalGroup_, {.text = std::to_wstring(i + 1), .bounds = {18 + i * 32, 54, 0, 0},
                                              .font = blueBold, .textColor = RGB(0, 0, 255)});
    }

    musicBox_.Create(&music, {.text = L"Музыкальное сопровождение", .bounds = {8, 8, 330, 90}});
    enable_.Create(&musicBox_, {.text = L"Включить", .bounds = {12, 22, 120, 20}});
    file_.Create(&musicBox_, {.text = L"C:\\Music\\Тема.mp3", .bounds = {12, 50, 260, 21}, .readOnly = true});
    pick_.Create(&musicBox_, {.bounds = {280, 44, 32, 32}, .hint = L"Выбрать файл",
                              .glyph = [](HDC dc, const RECT& r, bool en, int dpi) { DrawGlyph(dc, r, 2, en, dpi); }});
    // Set after onClick is assigned, so a program change of the check state also runs the handler,
    // and file_ and pick_ follow it.
    enable_.onClick = [this] {
      file_.SetVisible(enable_.Checked());
      pick_.SetVisible(enable_.Checked());
    };
    enable_.SetChecked(true);

    passBox_.Create(&more, {.text = L"Защита слайдшоу паролем", .bounds = {8, 8, 330, 60}});
    pass_.Create(&passBox_, {.text = L"secret", .bounds = {12, 24, 214, 21}, .password = true});
    apply_.Create(&passBox_, {.text = L"Применить", .bounds = {232, 22, 86, 25}});
    // The size counts wchar_t units, so a character outside the BMP counts as two.
    apply_.onClick = [this] { status_.SetPanelText(0, L"Пароль: " + std::to_wstring(pass_.Text().size()) + L" симв."); };

    link_.Create(&slide, {.text = L"Посетить наш сайт", .bounds = {8, 176, 0, 0},
                          .font = FontSpec{.size = 16, .pixels = true, .underline = true},
                          .textColor = RGB(0, 0, 255), .cursor = Cursor::Hand});
    link_.onMouseMove = [this](int, int, Shift) { status_.SetPanelText(1, L"Посетить наш сайт..."); };
    link_.onMouseLeave = [this] { status_.SetPanelText(1, L""); };
    picture_.Create(&slide, {.bounds = {8, 206, 49, 49}});
    // The paint box draws glyph kind 4, the star.
    picture_.onPaint = [](HDC dc, const RECT& r, int dpi) { DrawGlyph(dc, r, 4, true, dpi); };
    ok_.Create(&slide, {.text = L"Применить", .bounds = {160, 218, 86, 25}});
    cancel_.Create(&slide, {.text = L"Отмена", .bounds = {252, 218, 86, 25}});

    clock_.SetInterval(1000);
    clock_.onTimer = [this] { ++ticks_; };
    // Dropped paths are appended to the picture list in the order given, then the count is
    // refreshed.
    AcceptFiles(true);
    onDropFiles = [this](const std::vector<std::wstring>& paths) {
      for (auto& p : paths) pictures_.Add(p);
      UpdateCount();
    };
  }

 void ShowPage(int index) { pages_.SetActivePage(index); }

 private:
  void UpdateCount() { count_.SetCaption(L"Кол-во: " + std::to_wstring(pictures_.Count())); }
  void AddFiles() {
    auto paths = CurrentPrompts().OpenFiles(hwnd(), {.filter = L"Pictures|*.jpg;*.png;*.bmp|All|*.*", .multiSelect = true});
    for (auto& p : paths) pictures_.Add(p);
    UpdateCount();
  }
  void DeleteSelected() {
    auto sel = pictures_.SelectedIndices();
    // Deleting from the highest index down keeps the remaining indices valid. With {1, 2},
    // deleting 1 first would shift item 2 to index 1.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) pictures_.Delete(*it);
    UpdateCount();
  }
  void MoveCurrent(int by) {
    // The double remainder wraps both ways, because C++ % keeps the sign. With n = 4, i = 0, by =
    // -1: (-1 % 4 + 4) % 4 = 3, first to last. With i = 3, by = +1: (4 % 4 + 4) % 4 = 0.
    int n = pictures_.Count(), i = pictures_.ItemIndex();
    // ItemIndex is -1 when no item has the focus; an empty list has nothing to move either.
    if (n == 0 || i < 0) return;
    pictures_.Move(i, ((i + by) % n + n) % n);
  }
  void TogglePlay(bool play) {
    // Playing hides Play and shows Stop in the File menu, and stopping does the reverse.
    pl_->SetVisible(!play);
    s_->SetVisible(play);
  }
  void About() { CurrentPrompts().MessageBox(hwnd(), L"Лумивер 3.0", Application::Instance().Title(), MB_ICONINFORMATION); }

  std::unique_ptr<MainMenu> menu_;
  std::unique_ptr<PopupMenu> popup_;
  MenuItem* pl_ = nullptr;
  MenuItem* s_ = nullptr;
  Panel toolbar_;
  SpeedButton tools_[5];
  StatusBar status_;
  GroupBox list_;
  ListBox pictures_;
  Panel move_;
  SpinButton spin_;
  Panel count_;
  Splitter splitter_;
  PageControl pages_;
  RadioGroup mode_;
  GroupBox intervalGroup_;
  TrackBar interval_;
  Label tickLabels_[10];
  GroupBox musicBox_;
  CheckBox enable_;
  Edit file_;
  SpeedButton pick_;
  GroupBox passBox_;
  Edit pass_;
  Button apply_;
  Label link_;
  PaintBox picture_;
  Button ok_, cancel_;
  Timer clock_;
  int ticks_ = 0;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Application& app = Application::Instance();
  app.SetTitle(L"Лумивер");
  // Any exception, from building the form or from the message loop, is passed to HandleException,
  // and the program exits with 1.
  try {
    DemoForm form;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // i + 1 < argc ensures every option has a value after it. The value itself is then looked at
    // as an argument and skipped, since it matches no option. A repeated option is applied again,
    // so the last one wins.
    for (int i = 1; argv && i + 1 < argc; ++i)
      if (std::wcscmp(argv[i], L"--dpi") == 0) {
        form.ApplyDpi(_wtoi(argv[i + 1]));
      } else if (std::wcscmp(argv[i], L"--page") == 0) {
        form.ShowPage(_wtoi(argv[i + 1]));
      }
    // CommandLineToArgvW allocates the array in one block, which LocalFree releases.
    if (argv) LocalFree(argv);
    return app.Run(form);
  } catch (...) {
    Application::HandleException(std::current_exception());
    return 1;
  }
}
