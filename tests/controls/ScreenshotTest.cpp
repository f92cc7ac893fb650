// Renders every labelled editor with its caption label and the twelve places around one
// editor. Set KV_CONTROLS_SCREENSHOT to a PNG path to keep the picture for a look.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

#include "EditorFactory.h"
#include "controls/kvlbledt.h"

using namespace kv;

TEST(ControlsScreenshot, RendersAllEditorsWithTheirLabels) {
  QWidget page;
  page.setObjectName(QStringLiteral("Optionen"));
  page.resize(1180, 760);
  page.setAutoFillBackground(true);

  // Every class, in rows of three, label on the left.
  int i = 0;
  for (const auto& kind : kv::test::AllEditorKinds()) {
    LabelledEditor* e = kind.make(&page);
    e->SetName(QString::fromStdString(kind.name));
    e->SetLabelMargin(4);
    e->SetLabelCaption(QString::fromStdString(kind.name.substr(3)));
    const int col = i % 3, row = i / 3;
    const bool tall = dynamic_cast<QAbstractScrollArea*>(e->Widget()) != nullptr ||
                      dynamic_cast<QGroupBox*>(e->Widget()) != nullptr;
    e->SetBounds(130 + col * 330, 12 + row * 44, 180, tall ? 40 : 21);
    if (auto* g = dynamic_cast<TkvRadioGroup*>(e->Widget())) g->SetItems({"A", "B"}), g->SetColumns(2);
    if (auto* g = dynamic_cast<TkvCheckGroup*>(e->Widget())) g->SetItems({"X", "Y"}), g->SetColumns(2);
    if (auto* c = dynamic_cast<TkvCheckBox*>(e->Widget())) c->SetCaption(QStringLiteral("Text neben der Box"));
    if (auto* t = dynamic_cast<TkvTextEdit*>(e->Widget())) t->SetText(QStringLiteral("C:/Daten"));
    ++i;
  }

  // The twelve places around one editor.
  auto* centre = new TkvTextEdit(&page);
  centre->SetName(QStringLiteral("Mitte"));
  centre->SetText(QStringLiteral("Editor"));
  centre->SetBounds(500, 620, 380, 40);
  for (int pos = 0; pos < kLabelPosCount; ++pos) {
    auto* l = new TBoundLabel2(centre);
    l->setParent(&page);
    l->SetCaption(QString::fromUtf8(LabelPosName(LabelPosFromInt(pos)).data()));
    l->SetPosition(LabelPosFromInt(pos));
    l->show();
  }
  centre->SetLabel1(nullptr);

  page.show();
  const QPixmap shot = page.grab();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), page.size() * shot.devicePixelRatio());
  if (const char* path = std::getenv("KV_CONTROLS_SCREENSHOT")) {
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path), "PNG"));
  }
}
