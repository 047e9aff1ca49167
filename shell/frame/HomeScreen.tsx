// The home screen (/) is the dashboard of the trip workspace.
export { Dashboard as HomeScreen } from "../../trips/screens/Dashboard";
