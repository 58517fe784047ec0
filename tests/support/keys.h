// The keys of the line editor by name, for the tests and the fuzz targets: each a Key whose
// code is 0, as the decoders give them.
#pragma once

#include "console/key.h"

namespace kivron {

inline constexpr Key kEnter{KeyKind::Enter, 0};
inline constexpr Key kBackspace{KeyKind::Backspace, 0};
inline constexpr Key kDel{KeyKind::Del, 0};
inline constexpr Key kLeft{KeyKind::LeftArrow, 0};
inline constexpr Key kRight{KeyKind::RightArrow, 0};
inline constexpr Key kHome{KeyKind::Home, 0};
inline constexpr Key kEnd{KeyKind::End, 0};
inline constexpr Key kCtrlLeft{KeyKind::CtrlLeft, 0};
inline constexpr Key kCtrlRight{KeyKind::CtrlRight, 0};
inline constexpr Key kCtrlEnd{KeyKind::CtrlEnd, 0};
inline constexpr Key kEsc{KeyKind::Esc, 0};
inline constexpr Key kIns{KeyKind::Ins, 0};
inline constexpr Key kTab{KeyKind::Tab, 0};
inline constexpr Key kCtrlEnter{KeyKind::CtrlEnter, 0};
inline constexpr Key kCtrlT{KeyKind::CtrlT, 0};
inline constexpr Key kBreak{KeyKind::Break, 0};
inline constexpr Key kBeep{KeyKind::Beep, 0};
inline constexpr Key kIgnored{KeyKind::Ignored, 0};
inline constexpr Key kResize{KeyKind::Resize, 0};

}  // namespace kivron
