/*
 * Instantiates the shared list walk for IoListVisitor, abort checks and faults included.
 */
#include "io/io_list.h"

#include "io/walk_list.h"

namespace simeq {

void walk_list(Console& con, IoList list, IoListVisitor& visitor) {
  walk_list_with(con, list, visitor);
}

}  // namespace simeq
