// The one result callback through which every result leaves the library. It runs on
// the library's worker threads (or the caller's, for synchronous operations); the data
// is valid only during the call. Result 0 is success.
#pragma once

typedef int (*NetCallback)(void* data, int count, int event, int result);
