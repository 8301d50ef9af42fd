// The routes of the service's web port.
#pragma once

#include "app/service_context.h"
#include "web/http_server.h"

namespace karvo::service {

HttpRouter MakeWebRouter(ServiceContext& context);

}  // namespace karvo::service
