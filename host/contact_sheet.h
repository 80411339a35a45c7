// One PNG with the glyph set and every embedded picture, for looking at the
// show's assets.
#pragma once

#include <string>

namespace host {

bool write_contact_sheet(const std::string& path, std::string& error);

}  // namespace host
