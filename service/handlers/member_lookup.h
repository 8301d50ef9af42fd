// Who a request comes from: the member of its session, or the signed-in member it names
// by user id and account (the pay service's requests carry no session).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/service_context.h"
#include "core/request_fields.h"

namespace karvo::service {

std::optional<int64_t> SessionMember(ServiceContext& context, const RequestFields& fields);
std::optional<int64_t> NamedMember(ServiceContext& context, const RequestFields& fields);

// A balance in hundredths as the account texts show it: "12", "12.5", "12.05".
std::string BalanceText(int64_t cents);

}  // namespace karvo::service
