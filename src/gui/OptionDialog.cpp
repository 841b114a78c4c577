/*
 * A Qt view for the options dialog whose decisions all belong to a CDlgOptionMain model built with
 * the dialog as its view. Initialize has the model lay out a strip of page buttons, which
 * CheckPageButton turns into checkable Qt buttons. Each page the model creates gets an
 * OptionPageWidget in pageArea_, shown or hidden by page number. Save, Close, Escape and page
 * clicks go to the model, which closes the dialog through EndDialog.
 */
#include "gui/OptionDialog.h"

#include <QButtonGroup>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/OptionPageWidget.h"
#include "gui/QtText.h"

namespace {

constexpr int kDialogWidth = 1000;
constexpr int kDialogHeight = 560;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

}  // namespace

OptionDialog::OptionDialog(const ILangTexts* texts, CLocalAppSettings* settings, int languageCode, QWidget* parent,
                           IOptionMessageBox* messages, COptionProgramInfo program)
    : QDialog(parent), messages_(messages != nullptr ? messages : this) {
  model_ = std::make_unique<CDlgOptionMain>(this, texts, settings, languageCode, std::move(program));
  setWindowTitle(FromLegacy(model_->Text(CDlgOptionMain::kCaptionText)));
  setFont(QFont(QStringLiteral("Tahoma"), 9));
  resize(kDialogWidth, kDialogHeight);
  pageArea_ = new QWidget(this);
  pageArea_->setObjectName(QStringLiteral("pageArea"));
  new QVBoxLayout(pageArea_);
  pageArea_->layout()->setContentsMargins(0, 0, 0, 0);
  save_ = new QPushButton(FromLegacy(model_->Text(CDlgOptionMain::kSaveText)), this);
  close_ = new QPushButton(FromLegacy(model_->Text(CDlgOptionMain::kCloseText)), this);
  // Save is the default button, so Enter saves; Close is kept from becoming the default when it
  // takes focus.
  save_->setDefault(true);
  close_->setAutoDefault(false);
  connect(save_, &QPushButton::clicked, this, [this] { model_->OnOK(); });
  // Close goes through the overridden reject, so the model's OnCancel decides whether the dialog
  // really ends.
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });
  strip_ = new QButtonGroup(this);
  strip_->setExclusive(true);
  PlacePageArea();
}

OptionDialog::~OptionDialog() {
  // The page widgets show the pages' lists: they go before the model owning the pages.
  for (auto& [page, widget] : pages_) delete widget;
  pages_.clear();
}

void OptionDialog::Initialize(const std::string& pageSettingsPath) {
  model_->OnInitDialog(pageSettingsPath, kStripLeft, kStripTop, kStripTop + kStripHeight);
}

void OptionDialog::PlacePageArea() {
  int top = kStripTop + kStripHeight + kMargin / 2;
  // For the default 1000 x 560 size the buttons sit at y = 560 - 10 - 26 = 524, Close at x = 910
  // and Save at x = 824 (6 pixels left of Close), and the page area stops 5 pixels above them.
  int buttonsTop = height() - kMargin - kButtonHeight;
  pageArea_->setGeometry(kMargin, top, width() - 2 * kMargin, buttonsTop - kMargin / 2 - top);
  close_->setGeometry(width() - kMargin - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight);
  save_->setGeometry(width() - kMargin - 2 * kButtonWidth - 6, buttonsTop, kButtonWidth, kButtonHeight);
}

void OptionDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Positions are computed rather than laid out, so they are recomputed on every resize.
  PlacePageArea();
}

QPushButton* OptionDialog::pageButton(int page) const {
  auto it = buttons_.find(page);
  return it == buttons_.end() ? nullptr : it->second;
}

OptionPageWidget* OptionDialog::pageWidget(int page) const {
  auto it = pages_.find(page);
  return it == pages_.end() ? nullptr : it->second;
}

void OptionDialog::CheckPageButton(int page) {
  // The strip is built on the first call, from the model's laid-out buttons.
  if (buttons_.empty()) {
    const CFontStyle& style = model_->GetButtonFont();
    QFont font(FromLegacy(style.faceName));
    font.setPixelSize(style.height);
    font.setWeight(static_cast<QFont::Weight>(style.weight));
    for (const COptionPageButton& entry : model_->GetButtons()) {
      auto* button = new QPushButton(FromLegacy(entry.caption), this);
      button->setObjectName(QStringLiteral("pageButton%1").arg(entry.page));
      button->setCheckable(true);
      button->setAutoDefault(false);
      button->setFont(font);
      button->setGeometry(entry.left, entry.top, entry.width, entry.height);
      // The page number is the button's id in the exclusive group, so checking one button unchecks
      // the others.
      strip_->addButton(button, entry.page);
      buttons_[entry.page] = button;
      connect(button, &QPushButton::clicked, this, [this, page = entry.page] { model_->OnPageButton(page); });
      button->show();
    }
  }
  // An unknown page checks nothing and leaves the previous button checked.
  if (QPushButton* button = pageButton(page)) button->setChecked(true);
}

void OptionDialog::CreatePageView(int page, CDlgOptionPage* model) {
  auto* widget = new OptionPageWidget(model, messages_, pageArea_);
  widget->setObjectName(QStringLiteral("page%1").arg(page));
  // Every page widget sits in pageArea_'s layout; ShowPageView and HidePageView choose which ones
  // are seen.
  pageArea_->layout()->addWidget(widget);
  pages_[page] = widget;
}

void OptionDialog::ShowPageView(int page) {
  if (OptionPageWidget* widget = pageWidget(page)) {
    widget->show();
    // Raising keeps the shown page above any other page that is still visible.
    widget->raise();
  }
}

void OptionDialog::HidePageView(int page) {
  if (OptionPageWidget* widget = pageWidget(page)) widget->hide();
}

// Calls the base reject directly, because the overridden reject would hand the close back to the
// model's OnCancel.
void OptionDialog::EndDialog() { QDialog::reject(); }

void OptionDialog::reject() { model_->OnCancel(); }

bool OptionDialog::ShowMessage(const std::string& text, const std::string& caption, OptionMessageKind kind) {
  if (kind == OptionMessageKind::Question) {
    return QMessageBox::question(this, FromLegacy(caption), FromLegacy(text), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  }
  // Any kind other than Question shows an error box and counts as accepted.
  QMessageBox::critical(this, FromLegacy(caption), FromLegacy(text), QMessageBox::Ok);
  return true;
}
