// What a screen shows until the part of the system that builds it has landed.
import type { ComponentChildren } from "preact";
import { EmptyState } from "../ui/EmptyState";
import { IconLayers } from "../ui/icons";
import { PageFrame } from "../ui/PageFrame";

export function ComingSoon({ what }: { what?: ComponentChildren }) {
  return (
    <EmptyState
      icon={<IconLayers size={26} />}
      title="Sắp ra mắt"
      text={what ?? "Màn hình này đang được hoàn thiện và sẽ có trong bản cập nhật tới."}
    />
  );
}

export function PlaceholderScreen({
  title,
  description,
  eyebrow,
}: {
  title: string;
  description?: string;
  eyebrow?: string;
}) {
  return (
    <PageFrame title={title} description={description} eyebrow={eyebrow}>
      <ComingSoon />
    </PageFrame>
  );
}
