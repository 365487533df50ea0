// Markdown files are compiled into the page as their text (esbuild's text loader).
declare module '*.md' {
  const text: string;
  export default text;
}
