declare module 'virtual:service-marks' {
  export const canvas: string;
  export const claude: string;
  export const gemini: string;
  export const grok: string;
  export const openai: string;
  export const outlook: string;
}
