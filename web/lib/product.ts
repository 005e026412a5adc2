// Addresses of the product named in help texts.
export const supportAddress = 'torvin@torvinkestly.com';
export const supportMailto = `mailto:${supportAddress}`;
export const downloadPage = 'https://lumora.torvinkestly.com/download';
/** The download page as it is written in a sentence, without its scheme. */
export const downloadPageText = downloadPage.replace(/^https?:\/\//, '');
