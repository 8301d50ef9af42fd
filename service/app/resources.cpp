#include "app/resources.h"

// The picture's bytes are linked in as they are; KARVO_SCENE_PNG is its path in the build.
__asm__(".section .rodata\n"
        ".balign 16\n"
        "karvo_service_scene_begin:\n"
        ".incbin \"" KARVO_SCENE_PNG "\"\n"
        "karvo_service_scene_end:\n"
        ".previous\n");

extern "C" const char karvo_service_scene_begin[];
extern "C" const char karvo_service_scene_end[];

namespace karvo::service {

std::string_view ScenePicture() {
    return std::string_view(karvo_service_scene_begin,
                            static_cast<size_t>(karvo_service_scene_end - karvo_service_scene_begin));
}

}  // namespace karvo::service
