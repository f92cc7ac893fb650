#pragma once
// The labelled editor controls: every editor with its caption label (TBoundLabel2) at
// one of twelve places (TxLabelPos) around it.
#include "controls/BoundLabel.h"
#include "controls/CheckEdits.h"
#include "controls/ComboEdits.h"
#include "controls/DateTimeEdits.h"
#include "controls/DisplayEdits.h"
#include "controls/LabelPlacement.h"
#include "controls/LabelledEditor.h"
#include "controls/ListEdits.h"
#include "controls/MemoEdits.h"
#include "controls/NumberEdits.h"
#include "controls/TextEdits.h"
