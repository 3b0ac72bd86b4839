export { SettingsMenu, type SettingsMenuProps } from "./SettingsMenu";
export { AboutDialog } from "./AboutDialog";
export { FeedbackDialog } from "./FeedbackDialog";
export { compareVersions } from "./versions";
export { PRODUCT_SITE, FEEDBACK_SERVICE } from "./productAddresses";
