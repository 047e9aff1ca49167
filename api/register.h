// CoreServices: the composition root of the core, shared by every transport.
//
// Owns the subsystem objects for one data location and registers their RPC methods with a
// dispatcher. Each subsystem adds its objects here and its methods in registerAll(). Construct
// once per process (tests: once per case); must outlive the dispatcher it registered with.
// Methods run on the core thread.
#pragma once

#include "api/dispatcher.h"
#include "api/events.h"
#include "host/data_folder.h"
#include "host/file_store.h"
#include "host/host_commands.h"

namespace korvane::api {

class CoreServices {
 public:
  CoreServices(host::DataLocation location, EventHub& events);
  CoreServices(const CoreServices&) = delete;
  CoreServices& operator=(const CoreServices&) = delete;

  void registerAll(Dispatcher& dispatcher);

  const host::HostCommands& hostCommands() const { return host_commands_; }
  const host::FileStore& fileStore() const { return file_store_; }
  EventHub& events() { return events_; }

 private:
  EventHub& events_;
  host::HostCommands host_commands_;
  host::FileStore file_store_;
};

}  // namespace korvane::api
