#pragma once
// The PDF viewer layer of the main window: the manual is shown inside the panel
// `BenutzerPDF` through Qt PDF, in the program's own process. ShowPdf opens a document
// in the panel; StopSumatraPdf (foundation/ProcessHelpers.h) closes it, and the program's
// shut-down calls that, so the viewer never outlives the program.
#include <QWidget>
#include <string>

#include "foundation/ProcessHelpers.h"

class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedWidget;

namespace kv {

class PdfPanel : public QWidget, public PdfViewer {
  Q_OBJECT

 public:
  explicit PdfPanel(QWidget* parent = nullptr);
  // Forgets itself as the running viewer.
  ~PdfPanel() override;

  // Loads the document and shows it; false with the German reason in errorText when Qt
  // cannot read it (the panel then shows nothing).
  [[nodiscard]] bool Open(const std::string& file, std::string& errorText);
  // Shows a text in place of a document: why no manual is shown.
  void ShowNote(const std::string& text);
  // Ends the showing: the document is closed, the panel is empty.
  void Close() override;

  // The shown document's file and page count (empty and 0 when none is shown), and the
  // text shown instead.
  const std::string& File() const { return file_; }
  int PageCount() const;
  QString Note() const;
  QPdfView* View() const { return view_; }

 private:
  void Zoom(double factor);

  QPdfDocument* document_;
  QPdfView* view_;
  QLabel* note_;
  QLabel* pageLabel_;
  QWidget* bar_;
  QStackedWidget* stack_;
  std::string file_;
};

// Shows the PDF file inside the panel. When the file is missing, errorText becomes the
// file name and " nicht gefunden" and nothing is opened; a file Qt cannot read gives its
// reason. Before opening, a manual still shown is closed (StopSumatraPdf). On success
// errorText is left as it was.
[[nodiscard]] bool ShowPdf(const std::string& file, PdfPanel& panel, std::string& errorText);

}  // namespace kv
