import type { AnchorHTMLAttributes } from "preact";
import { isWebAddress } from "../lib/hostBridge";
import { useLinks } from "./links";

export type SmartLinkProps = Omit<AnchorHTMLAttributes<HTMLAnchorElement>, "href"> & {
  href: string;
  external?: boolean;
};

/** A web address as an ordinary anchor (opened outside, without opener or referrer); any other
 *  path through the link context. */
export function SmartLink({ href, external, ...rest }: SmartLinkProps) {
  const { link: Link } = useLinks();
  if (external || isWebAddress(href)) {
    return <a {...rest} href={href} target="_blank" rel="noopener noreferrer" />;
  }
  return <Link {...rest} href={href} />;
}
