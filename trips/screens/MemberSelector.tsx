// The member choice of the visa and timeline tabs: shown only for more than one member; the
// first member in member order until the user picks another.
import { useState } from "preact/hooks";
import { Field, Segmented } from "../../shell/ui";
import type { MemberAssessment, TripContext } from "./types";

/** The chosen member's assessment (else the first one) and the selector to draw, if any. */
export function useChosenMember(context: TripContext): { chosen?: MemberAssessment; selector: preact.JSX.Element | null } {
  const [memberId, setMemberId] = useState<string>("");
  const chosen = context.list.find((entry) => entry.member.id === memberId) ?? context.list[0];
  if (context.members.length <= 1) return { chosen, selector: null };
  const options = context.members.map((member) => ({ value: member.id, label: member.display_name }));
  const selector = (
    <Field label="Thành viên" group class="trip-member-select">
      <Segmented ariaLabel="Thành viên" value={chosen?.member.id ?? ""} options={options} onChange={setMemberId} />
    </Field>
  );
  return { chosen, selector };
}
