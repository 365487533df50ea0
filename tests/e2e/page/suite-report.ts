// The report a suite of page tests writes through save_results, as the page
// writes it and the node side reads it back.
export interface CaseResult {
  name: string;
  pass: boolean;
  message: string;
  ms: number;
}

export interface SuiteReport {
  suite: string;
  done: boolean;
  cases: CaseResult[];
  figures: Record<string, number | string>;
  failure?: string;
}
