// The copy's progress item in the tool bar "Ausführen", the remaining time Status1 in the
// status bar, and the page "Sync".
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/CopyProgressItem.h"
#include "app/MainWindow.h"
#include "app/SyncPage.h"
#include "engine/CopyDisplay.h"

namespace kv {

void TKARVENOF::BuildCopyProgress() {
  // In the second row after the job tools: the run's tool bars fill the first one, and
  // a long file name must not push the run actions out of sight.
  QToolBar* bar = addToolBar(QStringLiteral("Fortschritt"));
  bar->setObjectName(QStringLiteral("dxBarManager1Bar4"));
  toolbars_.push_back(bar);
  kopieren_ = new CopyProgressItem(bar);
  bar->addWidget(kopieren_);
  status1_ = new QLabel(this);
  status1_->setObjectName(QStringLiteral("Status1"));
  status1_->setToolTip(QString::fromUtf8("Geschätzte Restzeit der aktuellen Datei"));
  statusBar()->addPermanentWidget(status1_);
  aktDateiSubscription_ = app_.Session.Opt("AktDatei").Subscribe([this](Option&) { AktDateiChange(); });
}

void TKARVENOF::AktDateiChange() {
  const std::string prefix = ProgressPrefix(app_.Session.Opt("AktDatei").Text());
  if (prefix == progressPrefix_) return;
  progressPrefix_ = prefix;
  // The bytes shown so far belong to the file before: they count for this one only
  // once a copy event for it came (else a mask "*" would show an old file's "= 136").
  bytesAtPrefix_ = engine_->Shown().CopyCnt;
  bytesStale_ = true;
  kopieren_->SetCaption(app_.Session.RunActive ? progressPrefix_ : std::string());
}

void TKARVENOF::RefreshCopyProgress() {
  if (!kopieren_) return;  // before the tool bars exist
  const RunDisplay& d = engine_->Shown();
  kopieren_->SetImageIndex(d.CopyImage);
  if (bytesStale_ && d.CopyCnt != bytesAtPrefix_) bytesStale_ = false;
  if (bytesStale_) kopieren_->SetCaption(app_.Session.RunActive ? progressPrefix_ : std::string());
  else kopieren_->SetCaption(CopyProgressCaption(progressPrefix_, d.CopyCnt));
  kopieren_->SetBar(d.CopyBarMax, d.CopyBarPos);
  const QString left = QString::fromStdString(d.CopyTimeLeft);
  if (status1_->text() != left) status1_->setText(left);
}

void TKARVENOF::BuildSyncPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TS_Sync"));
  auto* box = new QVBoxLayout(page);
  box->setContentsMargins(0, 0, 0, 0);
  syncPage_ = new SyncPage(*engine_, services_.Sync(), page);
  syncPage_->SetWindowCaption = [this](const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); };
  box->addWidget(syncPage_);
  pages_["Sync"] = page;
  // Beside the Extern page; the page is off while a run works, as the option pages are.
  int at = PageControl1->count();
  for (int i = 0; i < PageControl1->count(); ++i)
    if (PageControl1->tabText(i) == QLatin1String("Extern")) at = i + 1;
  PageControl1->insertTab(at, page, QStringLiteral("Sync"));
  hideRunWidgets_.push_back(syncPage_);
}

}  // namespace kv
