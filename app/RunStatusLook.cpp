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

RunStatusLook StatusLook(int passMode) {
  switch (passMode) {
    case -2: return {kBlue, 69};
    case -1: return {kBlue, 71};
    case 0: return {kBlue, 70};
    case 1: return {kGreen, 111};
    case 2: return {kYellow, 155};
    case 3: return {kGreen, 118};
    case 4: return {kGreen, 165};
    case 5: return {kRed, 0};
    case 7: return {kBlue, 186};
    default: return {kBlue, 172};
  }
}

QIcon StatusIcon(const QStyle& style, int passMode) {
  switch (passMode) {
    case -2:
    case 0: return style.standardIcon(QStyle::SP_BrowserReload);
    case -1: return style.standardIcon(QStyle::SP_DialogResetButton);
    case 1:
    case 3:
    case 4: return style.standardIcon(QStyle::SP_ArrowRight);
    case 2: return style.standardIcon(QStyle::SP_FileDialogContentsView);
    case 5: return style.standardIcon(QStyle::SP_TrashIcon);
    case 7: return style.standardIcon(QStyle::SP_MediaPlay);
    default: return style.standardIcon(QStyle::SP_DialogApplyButton);
  }
}

}  // namespace kv
