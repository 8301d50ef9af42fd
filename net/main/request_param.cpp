/*
 * Gives the request record its defaulted destructor outside the header.
 */
#include "main/request_param.h"

RequestThreadParam::~RequestThreadParam() = default;
