/*
 * Works out which of the eight option pages get a button in the strip, using a settings file that
 * is only read. It creates each page object on its first show through a switch on the page number
 * and keeps it in a map that the dialog owns. It tracks the current page, which navigation, Save
 * and Close act on. The view interface builds, shows and hides the pages' controls. OnInitDialog
 * must run before ShowPage, because ShowPage refuses any page without a button, and buttons exist
 * only after init.
 */
#include "options/DlgOptionMain.h"

#include <sys/stat.h>

#include "foundation/Log.h"
#include "options/DlgOptionAIEvent.h"
#include "options/DlgOptionAlarmOutput.h"
#include "options/DlgOptionDataSync.h"
#include "options/DlgOptionHTNvrDataSync.h"
#include "options/DlgOptionNvrDataSync.h"
#include "options/DlgOptionServerStatus.h"
#include "options/DlgOptionVuzorMetroEvent.h"
#include "shell/LocalOptionPageSettings.h"
#include "shell/StringToIntDef.h"

namespace {

// One row per page: the language text number for its button caption, the settings key that can
// hide the page, and the answer used when that key has no value.
struct PageEntry {
  int captionText;
  const char* visibilityKey;  // null: always shown
  bool shownByDefault;
};

// Pages 1 to 8 in strip order.
constexpr PageEntry kPages[CDlgOptionMain::kPageCount] = {
    {1, nullptr, true},
    {17, CLocalOptionPageSettings::kDataSyncVisible, true},
    {46, CLocalOptionPageSettings::kNvrSyncVisible, true},
    {15, CLocalOptionPageSettings::kAIEventPublisherVisible, true},
    {39, CLocalOptionPageSettings::kServerStatusVisible, true},
    {48, CLocalOptionPageSettings::kHTNvrSyncVisible, true},
    {52, CLocalOptionPageSettings::kAlarmOutVisible, true},
    {59, CLocalOptionPageSettings::kVuzorMetroEvent, false},
};

// A key whose value is a non-empty text counts as its integer value (non-zero
// shows the page); an absent or empty value gives the page's default.
bool IsPageShown(CLocalOptionPageSettings& settings, const PageEntry& entry) {
  // Only page 1 has no key, so page 1 always gets a button.
  if (entry.visibilityKey == nullptr) return true;
  std::string value = settings.GetValue(0, entry.visibilityKey);
  if (value.empty()) return entry.shownByDefault;
  // Any non-zero integer shows the page, so "2" shows it just as "1" does; for text that is not a
  // number, StringToIntDef's result with the default 0 decides.
  return StringToIntDef(value.c_str(), 0) != 0;
}

}  // namespace

CDlgOptionMain::CDlgOptionMain(IOptionDialogView* view, const ILangTexts* texts, CLocalAppSettings* settings,
                               int languageCode, COptionProgramInfo program)
    : view_(view), texts_(texts), settings_(settings), program_(std::move(program)) {
  buttonFont_.faceName = "Tahoma";
  buttonFont_.height = languageCode == kKoreanLanguage ? 13 : 12;
  buttonFont_.weight = 400;
}

CDlgOptionMain::~CDlgOptionMain() = default;

bool CDlgOptionMain::OnInitDialog(const std::string& pageSettingsPath, int left, int top, int bottom) {
  CLocalOptionPageSettings pageSettings;
  pageSettings.SetAutoSave(false);  // read only: never written, never set aside
  struct stat st;
  // Only a failed load of a file that exists is logged; a missing file is silent. In both cases
  // the loop below runs with every page on its default.
  if (!pageSettings.Load(pageSettingsPath) && stat(pageSettingsPath.c_str(), &st) == 0) {
    GATE_LOG(1, "ERROR - Cannot read '%s': every option page takes its default.\r\n", pageSettingsPath.c_str());
  }
  // Clearing first means a second init rebuilds the strip instead of adding to it.
  buttons_.clear();
  int x = left;
  for (int page = 1; page <= kPageCount; ++page) {
    const PageEntry& entry = kPages[page - 1];
    if (!IsPageShown(pageSettings, entry)) continue;
    COptionPageButton button;
    button.page = page;
    // The id follows the page number, not the position: page 3 is always 1002, even when page 2 is
    // hidden.
    button.id = kFirstButtonId + page - 1;
    button.caption = Text(entry.captionText);
    button.left = x;
    button.top = top;
    button.width = kButtonWidth;
    // Every button fills the full height between top and bottom.
    button.height = bottom - top;
    buttons_.push_back(button);
    // Only shown pages move x, so hidden pages leave no gap: with page 2 hidden, page 3 starts at
    // left + 123.
    x += kButtonStep;
  }
  // Page 1 always has a button and nothing is current yet, so this show succeeds and hides no
  // earlier page.
  view_->CheckPageButton(1);
  ShowPage(1);
  return true;
}

bool CDlgOptionMain::HasButton(int page) const {
  for (const COptionPageButton& button : buttons_)
    if (button.page == page) return true;
  return false;
}

CDlgOptionPage* CDlgOptionMain::GetPage(int page) {
  auto it = pages_.find(page);
  return it == pages_.end() ? nullptr : it->second.get();
}

// Any number outside 1 to 8 gives null, which ShowPage turns into a false result.
std::unique_ptr<CDlgOptionPage> CDlgOptionMain::MakePage(int page) {
  switch (page) {
    case 1: return std::make_unique<CDlgOptionGeneral>(texts_, settings_, program_);
    case 2: return std::make_unique<CDlgOptionDataSync>(texts_, settings_);
    case 3: return std::make_unique<CDlgOptionNvrDataSync>(texts_, settings_);
    case 4: return std::make_unique<CDlgOptionAIEvent>(texts_, settings_);
    case 5: return std::make_unique<CDlgOptionServerStatus>(texts_, settings_);
    case 6: return std::make_unique<CDlgOptionHTNvrDataSync>(texts_, settings_);
    case 7: return std::make_unique<CDlgOptionAlarmOutput>(texts_, settings_);
    case 8: return std::make_unique<CDlgOptionVuzorMetroEvent>(texts_, settings_);
    default: return nullptr;
  }
}

bool CDlgOptionMain::ShowPage(int page) {
  // Pages that were hidden by the settings cannot be shown, even when called directly.
  if (page < 1 || page > kPageCount || !HasButton(page)) return false;
  CDlgOptionPage* model = GetPage(page);
  if (model == nullptr) {
    std::unique_ptr<CDlgOptionPage> made = MakePage(page);
    if (!made) return false;
    model = made.get();
    // The map takes ownership before the view gets the raw pointer, so that pointer stays valid
    // for as long as the dialog exists.
    pages_[page] = std::move(made);
    view_->CreatePageView(page, model);
    // A new page is hidden first, so new and existing pages both reach ShowPageView from the
    // hidden state.
    view_->HidePageView(page);
  }
  view_->ShowPageView(page);
  // The page is refilled from the settings on every show, not only the first.
  model->LoadItems();
  int previous = currentPage_;
  currentPage_ = page;
  // The new page is shown before the old one is hidden. previous is 0 only before the first show.
  // Showing the current page again skips the hide, so it does not disappear.
  if (previous != 0 && previous != page) {
    if (CDlgOptionPage* old = GetPage(previous)) old->OnPageHidden();
    view_->HidePageView(previous);
  }
  return true;
}

bool CDlgOptionMain::CanLeaveCurrentPage() {
  CDlgOptionPage* current = GetPage(currentPage_);
  // With no current page, leaving is allowed; otherwise any non-zero QueryClose answer lets the
  // page go.
  return current == nullptr || current->QueryClose() != 0;
}

void CDlgOptionMain::OnPageButton(int page) {
  // A click on the current page asks nothing, so QueryClose is not called.
  if (page == currentPage_) return;
  if (CanLeaveCurrentPage() && ShowPage(page)) {
    view_->CheckPageButton(page);
    return;
  }
  // After a refusal, or a page that cannot be shown, the current page's button is pushed again,
  // which undoes the click in the strip.
  view_->CheckPageButton(currentPage_);
}

void CDlgOptionMain::OnOK() {
  if (CDlgOptionPage* current = GetPage(currentPage_)) current->SaveItems();
}

void CDlgOptionMain::OnCancel() {
  if (CDlgOptionPage* current = GetPage(currentPage_)) current->RevertItems();
  view_->EndDialog();
}
