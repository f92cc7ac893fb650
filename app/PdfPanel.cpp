/*
 * Shows a PDF or, in its place, a text inside one widget. A stacked widget holds the page view and
 * the note label, and the button bar is made visible together with the view and hidden with the
 * note. Open and ShowNote both begin with Close, so nothing of the previous document carries over.
 * file_ marks a shown document and is set once the load has succeeded. ShowPdf goes through Open
 * and then registers the panel in PdfViewerProcess, which the destructor takes back.
 */
#include "app/PdfPanel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

// Gives the end of a sentence, not a whole one: Open puts the file name and a space before it, as
// in "a.pdf ist keine lesbare PDF-Datei".
std::string LoadErrorText(QPdfDocument::Error e) {
  switch (e) {
    case QPdfDocument::Error::FileNotFound:
      return "nicht gefunden";
    case QPdfDocument::Error::InvalidFileFormat:
      return "ist keine lesbare PDF-Datei";
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return "ist verschlüsselt und kann nicht angezeigt werden";
    default:
      return "kann nicht angezeigt werden";
  }
}

}  // namespace

PdfPanel::PdfPanel(QWidget* parent)
    : QWidget(parent),
      document_(new QPdfDocument(this)),
      view_(new QPdfView(this)),
      note_(new QLabel(this)),
      pageLabel_(new QLabel(this)),
      bar_(new QWidget(this)),
      stack_(new QStackedWidget(this)) {
  setObjectName(QStringLiteral("BenutzerPDF"));
  view_->setObjectName(QStringLiteral("BenutzerPDFView"));
  view_->setDocument(document_);
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  note_->setObjectName(QStringLiteral("BenutzerPDFHinweis"));
  note_->setAlignment(Qt::AlignCenter);
  note_->setWordWrap(true);
  note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  stack_->addWidget(view_);
  stack_->addWidget(note_);

  auto* bar = new QHBoxLayout(bar_);
  bar->setContentsMargins(0, 0, 0, 0);
  auto button = [&](const char* name, const char* caption, const char* hint, auto onClick) {
    auto* b = new QPushButton(QString::fromUtf8(caption), bar_);
    b->setObjectName(QString::fromUtf8(name));
    b->setToolTip(QString::fromUtf8(hint));
    connect(b, &QPushButton::clicked, this, onClick);
    bar->addWidget(b);
  };
  // 1 / 1.25 is 0.8, the inverse of the "+" step, so one click each way leads back to the same
  // factor unless a limit cut one of them.
  button("PdfKleiner", "\u2212", "Verkleinern", [this] { Zoom(1 / 1.25); });
  button("PdfGroesser", "+", "Vergrößern", [this] { Zoom(1.25); });
  button("PdfSeitenbreite", "Seitenbreite", "Die Seiten so breit wie das Fenster zeigen",
         [this] { view_->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
  pageLabel_->setParent(bar_);
  bar->addWidget(pageLabel_);
  bar->addStretch(1);
  // The navigator counts pages from 0, the label from 1. With no page loaded the label is left
  // alone, which avoids a text such as "Seite 1 von 0".
  connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int page) {
    if (document_->pageCount() > 0)
      pageLabel_->setText(QStringLiteral("Seite %1 von %2").arg(page + 1).arg(document_->pageCount()));
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar_);
  layout->addWidget(stack_, 1);
  ShowNote({});
}

PdfPanel::~PdfPanel() {
  // Withdraws just its own registration; if another viewer has registered since, that pointer
  // stays.
  if (PdfViewerProcess == this) PdfViewerProcess = nullptr;
}

bool PdfPanel::Open(const std::string& file, std::string& errorText) {
  Close();
  const QPdfDocument::Error e = document_->load(Q(file));
  // A load without an error but without pages fails too. Its error would be None, so it is passed
  // on as Unknown and gets the general wording.
  if (e != QPdfDocument::Error::None || document_->pageCount() <= 0) {
    errorText = file + " " + LoadErrorText(e == QPdfDocument::Error::None ? QPdfDocument::Error::Unknown : e);
    document_->close();
    return false;
  }
  file_ = file;
  // Written here because the navigator reports changes of page, and the first page of a new
  // document need not be one.
  pageLabel_->setText(QStringLiteral("Seite 1 von %1").arg(document_->pageCount()));
  // Undoes the custom zoom that the buttons may have left from the previous document.
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  stack_->setCurrentWidget(view_);
  bar_->setVisible(true);
  return true;
}

void PdfPanel::ShowNote(const std::string& text) {
  Close();
  note_->setText(Q(text));
  stack_->setCurrentWidget(note_);
  bar_->setVisible(false);
}

void PdfPanel::Close() {
  document_->close();
  file_.clear();
  pageLabel_->clear();
}

int PdfPanel::PageCount() const { return file_.empty() ? 0 : document_->pageCount(); }

// Asks which page of the stack is in front, as the label keeps its old text while a document is
// shown.
QString PdfPanel::Note() const { return stack_->currentWidget() == note_ ? note_->text() : QString(); }

// The factor takes effect in the custom mode, so the mode is switched first. The result is kept
// between 0.25 and 8: from 7.0, "+" gives 8.75 and is cut to 8.0.
void PdfPanel::Zoom(double factor) {
  const qreal now = view_->zoomFactor();
  view_->setZoomMode(QPdfView::ZoomMode::Custom);
  view_->setZoomFactor(std::clamp(now * factor, 0.25, 8.0));
}

bool ShowPdf(const std::string& file, PdfPanel& panel, std::string& errorText) {
  // Tested before the old manual is closed, so a missing file (or a folder) leaves the shown one
  // open.
  if (!QFileInfo(Q(file)).isFile()) {
    errorText = file + " nicht gefunden";
    return false;
  }
  (void)StopSumatraPdf();  // always false: it only ends a manual still shown
  std::string why;
  if (!panel.Open(file, why)) {
    errorText = why;
    return false;
  }
  // Set last, so a failed load does not register the panel.
  PdfViewerProcess = &panel;
  return true;
}

}  // namespace kv
