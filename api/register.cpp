#include "api/register.h"

namespace korvane::api {

CoreServices::CoreServices(host::DataLocation location, EventHub& events)
    : events_(events), host_commands_(std::move(location)), file_store_(host_commands_) {}

void CoreServices::registerAll(Dispatcher& dispatcher) {
  host::registerHostCommands(dispatcher, host_commands_);
}

}  // namespace korvane::api
