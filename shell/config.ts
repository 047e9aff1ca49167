// Deployment settings compiled into the interface.

/** Base address of the product web site (error reports, licences, terms). */
export const PRODUCT_SITE_URL = "https://korvane.app/";
