// What the service carries in its own file: the scene picture it serves (rendered from
// resources/scene.svg at build time).
#pragma once

#include <string_view>

namespace karvo::service {

std::string_view ScenePicture();

}  // namespace karvo::service
