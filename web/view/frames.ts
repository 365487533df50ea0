// Waiting for the page's animation frames. The notation library draws and
// moves its play cursor in frames, each step in the order it was asked for,
// so what must come after the library's steps waits for frames too: a timer
// would run ahead of them on a machine too busy to draw in time.

// Answers once `count` frames have run, the frames that follow this call.
// No timer stands in, also while the page is hidden: the library's own
// steps wait for the frames as well.
export function afterFrames(count: number): Promise<void> {
  return new Promise<void>((resolve) => {
    const step = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
    step(count);
  });
}

// Runs `go` in the next frame; where the page is not drawn (its window is
// hidden) there are no frames, and a task stands in.
export function nextFrameOrTask(go: () => void): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    document.removeEventListener('visibilitychange', whenHidden);
    go();
  };
  const whenHidden = () => {
    if (document.visibilityState === 'hidden') setTimeout(once, 0);
  };
  requestAnimationFrame(once);
  document.addEventListener('visibilitychange', whenHidden);
  whenHidden();
}
