// The route table: which screen each in-app path shows. A path that matches no row leaves the
// content area empty. Screens that later parts of the system build are placeholders until then.
import type { JSX } from "preact";
import { AdvisorScreen } from "../../advisor/screens/AdvisorScreen";
import { VaultPage } from "../../documents/screens/VaultPage";
import { ArticlePage } from "../../learn/screens/ArticlePage";
import { CountriesPage } from "../../learn/screens/CountriesPage";
import { CountryPage } from "../../learn/screens/CountryPage";
import { LearnIndex } from "../../learn/screens/LearnIndex";
import { RulePage } from "../../learn/screens/RulePage";
import { EmergencyScreen } from "../../trips/screens/EmergencyScreen";
import { TripScreen } from "../../trips/screens/TripScreen";
import { TripsList } from "../../trips/screens/TripsList";
import { SettingsScreen } from "../settings/SettingsScreen";
import { UpdatesScreen } from "../updates/UpdatesScreen";
import { HomeScreen } from "./HomeScreen";
import { matchPath, type Params } from "./router";
import { ToolsScreen } from "./ToolsScreen";

export interface Route {
  path: string;
  render: (params: Params) => JSX.Element;
}

export const ROUTES: readonly Route[] = [
  { path: "/", render: () => <HomeScreen /> },
  { path: "/trips", render: () => <TripsList /> },
  { path: "/trips/:id", render: ({ id }) => <TripScreen key={id} id={id ?? ""} tab="overview" /> },
  { path: "/trips/:id/:tab", render: ({ id, tab }) => <TripScreen key={id} id={id ?? ""} tab={tab ?? ""} /> },
  { path: "/tools", render: () => <ToolsScreen tool="visa-checker" /> },
  { path: "/tools/:tool", render: ({ tool }) => <ToolsScreen tool={tool ?? ""} /> },
  { path: "/countries", render: () => <CountriesPage /> },
  { path: "/countries/:slug", render: ({ slug }) => <CountryPage key={slug} slug={slug ?? ""} /> },
  { path: "/learn", render: () => <LearnIndex /> },
  { path: "/learn/:slug", render: ({ slug }) => <ArticlePage key={slug} slug={slug ?? ""} /> },
  { path: "/rules/:id", render: ({ id }) => <RulePage key={id} id={id ?? ""} /> },
  { path: "/vault", render: () => <VaultPage /> },
  { path: "/emergency", render: () => <EmergencyScreen /> },
  { path: "/advisor", render: () => <AdvisorScreen /> },
  { path: "/updates", render: () => <UpdatesScreen /> },
  { path: "/settings", render: () => <SettingsScreen /> },
];

const UNDECODABLE_RULE = /^\/rules\/[^/]+$/;

/** The screen for a path, or null when no route matches. */
export function screenFor(path: string): JSX.Element | null {
  for (const route of ROUTES) {
    const params = matchPath(route.path, path);
    if (params) return route.render(params);
  }
  // A rule address whose id does not decode is still a rule page, one that names no rule.
  if (UNDECODABLE_RULE.test(path)) return <RulePage key={path} id={null} />;
  return null;
}
