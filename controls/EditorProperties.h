#pragma once
// The properties every labelled editor class publishes, so that code can read and write
// any editor by property name ("Tag", "LabelCaption", ...) without knowing its class.
// Used inside each class after Q_OBJECT.
#include <QtCore/qobjectdefs.h>

#define KV_LABELLED_EDITOR_PROPERTIES                                             \
  Q_PROPERTY(int Tag READ Tag WRITE SetTag)                                       \
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)                                \
  Q_PROPERTY(QString LabelCaption READ LabelCaption WRITE SetLabelCaption)        \
  Q_PROPERTY(int LabelMargin READ LabelMargin WRITE SetLabelMargin)               \
  Q_PROPERTY(int LabelPosition READ LabelPositionValue WRITE SetLabelPositionValue)
