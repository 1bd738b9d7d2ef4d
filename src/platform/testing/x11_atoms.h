#pragma once

#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

namespace tavisto {

/// The X server's atom of the name, made when missing; XCB_ATOM_NONE when the server does not
/// answer.
inline xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  auto* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  free(reply);
  return atom;
}

}  // namespace tavisto
