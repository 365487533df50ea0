// For the benchmarks: alphaTab rendering a score text in full, what every
// edit cost before the score view drew edits as updates.
import type { AlphaTabModule } from '../../../../web/document/guitar-pro.ts';

// alphaTab as the score view used it before: every system drawn, in the
// library's worker, the whole score text read again for every key.
export async function fullRenderer() {
  const url = new URL('/alphatab/alphaTab.mjs', location.href).href;
  const at = (await import(/* @vite-ignore */ url)) as AlphaTabModule;
  const element = document.createElement('div');
  element.style.width = '1000px';
  document.body.append(element);
  const settings = new at.Settings();
  settings.core.enableLazyLoading = false;
  settings.display.layoutMode = at.LayoutMode.Page;
  const api = new at.AlphaTabApi(element, settings);
  return {
    render(tex: string): Promise<number> {
      return new Promise((resolve) => {
        const start = performance.now();
        const off = api.postRenderFinished.on(() => {
          off();
          resolve(performance.now() - start);
        });
        api.tex(tex);
      });
    },
    destroy() {
      api.destroy();
      element.remove();
    },
  };
}

