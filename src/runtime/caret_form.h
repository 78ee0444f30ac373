// How a raw console (a Unix terminal, a Windows console) shows a typed
// control character that the line editor stores: ^ and a letter, so that no
// key can send the screen a command; its rub-out erases both columns.
#pragma once

#include "runtime/console.h"

namespace simeq {

void show_in_caret_form(Console& con, unsigned char c);
void rub_out_in_caret_form(Console& con, unsigned char removed);

}  // namespace simeq
