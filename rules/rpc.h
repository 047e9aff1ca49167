// RPC methods of the rule data, and the `rules` event.
//
//   ruleInfo {}                    -> {source, data_version, installed_at, pack_created_at,
//   adapter_count} listAdapters {}                -> [{iso3, iso2, slug, name, name_vi, flag,
//   region, capital,
//                                       schengen, coverage_level, tagline_vi, cost_level,
//                                       rule_count}] in list order
//   getAdapter {iso3}              -> adapter | null
//   getAdapterBySlug {slug}        -> adapter | null
//   getRule {rule_id}              -> rule | null
//   getSource {source_id}          -> source record | null
//   vocabulary {}                  -> every vocabulary with its Vietnamese labels
// Every replacement of the active set publishes {"event": "rules", "info": {...}}.
//
// Handlers read the holder at call time, so they always answer from the active set. They run on
// the core thread, like every RPC method.
#pragma once

#include "api/dispatcher.h"
#include "api/events.h"
#include "rules/active_set.h"

namespace korvane::rules {

void registerRuleMethods(api::Dispatcher& dispatcher, const ActiveSet& set);

// Subscribes the event publisher; the holder keeps it for its lifetime. Returns the unsubscribe
// function.
std::function<void()> publishRuleEvents(ActiveSet& set, api::EventHub& events);

// The light record of one adapter used by lists.
Json adapterListItem(const Adapter& adapter);

}  // namespace korvane::rules
