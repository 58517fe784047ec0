// The floor beneath the other rooms: what geometry/, listing/, console/ and flow/ all stand
// on, and what knows no terminal, key, printer or process. It owns the program's text type
// and the PC character set (text.h, code_page.h), its failures (fatal_error.h), numbers read
// from text in extended precision (text_to_number.h), single-precision storage
// (single_precision.h), byte sinks and sources (byte_sink.h, byte_source.h, gathering_sink.h),
// the page model and the output channels written on it (text_page.h, output_channel.h), and
// every fixed wait, size and path with its reason (settings.h). Nothing here includes another
// room.
#pragma once

#include "floor/byte_sink.h"
#include "floor/code_page.h"
#include "floor/fatal_error.h"
#include "floor/output_channel.h"
#include "floor/settings.h"
#include "floor/single_precision.h"
#include "floor/text.h"
#include "floor/text_to_number.h"
