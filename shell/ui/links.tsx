// The link context: how shared components build links, so the same components can run with
// other link builders. The frame supplies the desktop values (in-app paths in the page address's
// fragment, reports on the product web site).
import { createContext, type AnchorHTMLAttributes, type ComponentType } from "preact";
import { useContext } from "preact/hooks";
import { PRODUCT_SITE_URL } from "../config";

export type LinkProps = Omit<AnchorHTMLAttributes<HTMLAnchorElement>, "href"> & { href: string };

export interface LinkContextValue {
  /** An in-app link to the path `href`. */
  link: ComponentType<LinkProps>;
  ruleHref(id: string): string;
  countryHref(slug: string): string;
  learnHref(slug: string): string;
  toolHref(key: string): string;
  reportHref(ruleId: string): string;
}

/** In-app paths live in the fragment (#/trips/…), so a reload returns to the same screen. */
export function InAppLink({ href, ...rest }: LinkProps) {
  return <a {...rest} href={`#${href}`} />;
}

export function desktopLinks(siteBaseUrl: string = PRODUCT_SITE_URL): LinkContextValue {
  const site = siteBaseUrl.endsWith("/") ? siteBaseUrl.slice(0, -1) : siteBaseUrl;
  return {
    link: InAppLink,
    ruleHref: (id) => `/rules/${encodeURIComponent(id)}`,
    countryHref: (slug) => `/countries/${slug}`,
    learnHref: (slug) => `/learn/${slug}`,
    toolHref: (key) => `/tools/${key}`,
    reportHref: (ruleId) => `${site}/report?rule=${encodeURIComponent(ruleId)}`,
  };
}

export const LinkContext = createContext<LinkContextValue>(desktopLinks());

export function useLinks(): LinkContextValue {
  return useContext(LinkContext);
}
