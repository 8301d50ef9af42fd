// Marks what libKarvoNet.so exports; everything else in the library stays hidden.
#pragma once

#define KARVONET_API __attribute__((visibility("default")))
