// The check screens' display components, for the screens that show assessments.
export { AssessmentDetails } from "./AssessmentDetails";
export { ChecklistView, type ChecklistViewProps } from "./ChecklistView";
export { ConditionList } from "./ConditionList";
export { ProvenanceChip, type ProvenanceChipProps } from "./ProvenanceChip";
export { ProvenancePanel, type ProvenancePanelProps } from "./ProvenancePanel";
export { ReviewBadge } from "./ReviewBadge";
export { RouteCard } from "./RouteCard";
export { SourceItem } from "./SourceItem";
export { TimelineView } from "./TimelineView";
export { TransitStops } from "./TransitStops";
export { VerdictCard, type VerdictCardProps } from "./VerdictCard";
export { VisaFacts } from "./VisaFacts";
export { WarningList } from "./WarningList";
export type * from "./types";
