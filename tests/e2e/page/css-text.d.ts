// Style sheets imported as their text (`with { type: 'text' }`), which the
// test page adds to its head.
declare module '*.css' {
  const text: string;
  export default text;
}
