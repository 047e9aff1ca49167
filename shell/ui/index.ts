// The shared building blocks every screen draws with.
export { Badge } from "./Badge";
export { Button, LinkButton, buttonClass, type ButtonSize, type ButtonVariant } from "./Button";
export { Card } from "./Card";
export { CountryPicker } from "./CountryPicker";
export { Disclosure } from "./Disclosure";
export { EmptyState } from "./EmptyState";
export { CheckRow, ChipSelect, Field, Segmented, SelectBox, TextInput, type SelectOption } from "./forms";
export * from "./icons";
export { LinkContext, desktopLinks, useLinks, type LinkContextValue, type LinkProps } from "./links";
export { Logo } from "./Logo";
export { Modal } from "./Modal";
export { Notice, type NoticeKind } from "./Notice";
export { PageFrame } from "./PageFrame";
export { ProgressBar } from "./ProgressBar";
export { SmartLink } from "./SmartLink";
export { Spinner } from "./Spinner";
export { Stat } from "./Stat";
export { tones, toneClass, type Tone, type ToneRole } from "./tones";
