/*
 * Maps a pass mode to its look in two separate switches, one for the colour and image index, one
 * for the icon. They share no table, so a new pass mode needs a case in both, or it falls to their
 * defaults.
 */
#include "app/RunStatusLook.h"

#include <QIcon>
#include <QStyle>

namespace kv {

namespace {

constexpr Rgb kBlue{230, 230, 250};
constexpr Rgb kGreen{204, 255, 204};
constexpr Rgb kYellow{255, 255, 204};
constexpr Rgb kRed{255, 204, 204};

}  // namespace

// DeleteTargets has no case of its own and takes the default, blue with 172, which also serves as
// the idle look.
RunStatusLook StatusLook(PassMode passMode) {
  switch (passMode) {
    case PassMode::ResetCounters: return {kBlue, 69};
    case PassMode::ClearLog: return {kBlue, 71};
    case PassMode::JobStart: return {kBlue, 70};
    case PassMode::Copy: return {kGreen, 111};
    case PassMode::MirrorDelete: return {kYellow, 155};
    case PassMode::CopyBack: return {kGreen, 118};
    case PassMode::CopyGroup: return {kGreen, 165};
    case PassMode::DeleteSource: return {kRed, 0};
    case PassMode::MirrorVersions: return {kBlue, 186};
    default: return {kBlue, 172};
  }
}

// Coarser than StatusLook: Copy, CopyBack and CopyGroup share one arrow, though their indexes are
// 111, 118 and 165. An icon therefore does not identify the mode. The pictures come from the given
// style and change with it.
QIcon StatusIcon(const QStyle& style, PassMode passMode) {
  switch (passMode) {
    case PassMode::ResetCounters:
    case PassMode::JobStart: return style.standardIcon(QStyle::SP_BrowserReload);
    case PassMode::ClearLog: return style.standardIcon(QStyle::SP_DialogResetButton);
    case PassMode::Copy:
    case PassMode::CopyBack:
    case PassMode::CopyGroup: return style.standardIcon(QStyle::SP_ArrowRight);
    case PassMode::MirrorDelete: return style.standardIcon(QStyle::SP_FileDialogContentsView);
    case PassMode::DeleteSource: return style.standardIcon(QStyle::SP_TrashIcon);
    case PassMode::MirrorVersions: return style.standardIcon(QStyle::SP_MediaPlay);
    default: return style.standardIcon(QStyle::SP_DialogApplyButton);
  }
}

}  // namespace kv
