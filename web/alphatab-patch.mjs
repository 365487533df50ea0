// Our changes to alphaTab 1.8.4, applied when web/build.mjs copies the
// library's core module into a page:
// - a line of music that ends at a forced line break keeps its natural width
//   instead of being stretched to the page; a break after the last bar ends
//   nothing;
// - a change of width lays the score out afresh, as a new render at that
//   width would, instead of putting the bars measured at the old width into
//   lines again;
// - a bar carried over to the next line is laid out afresh there, so a line
//   depends only on its own bars;
// - the library's partial re-layout (render hints from the first changed bar)
//   is made exact enough to take on every edit: the renderers, bounds and
//   pictures it replaces are dropped (a resize would lay their bars out
//   twice, and they would stay alive), multi-system slurs started in kept
//   lines survive, it stops at the first old line after the changed bars
//   that begins at the same bar (keeping that line and all after it, moved
//   up or down as needed), blocks it keeps keep their pictures and stay
//   watched, and the ids of every score text read stay apart, since bars of
//   several are put together in the score on screen; the layout keeps no
//   picture once it is handed to the page, and no block of a layout before;
// - a play cursor move queued while the player did not play is no played
//   beat once it runs;
// - a score that is a window of a longer one numbers its bars as the whole;
// - the sound output makes its audio worklet only for the latest start: a
//   stop, or a stop and a start, that comes while the worklet's module
//   loads neither throws nor leaves a second worklet behind that floods
//   the synthesizer with messages until playback stalls.
//
// The layout classes are not exported and the render worker imports the same
// core module, so the change is made in the module's text. Every anchor must
// occur as often as its patch says (once, unless it says otherwise);
// otherwise the library has changed under us and the build stops rather than
// ship an unpatched layout.

// Anchors and replacements are the module's own text, tabs and all.
const patches = [
  {
    // A new layout: a system that ends because the next bar starts a forced
    // break is marked so that fitting keeps its natural width. A break after
    // the last bar ends nothing.
    name: 'forced break in a new layout',
    find: `
			if (this._needsLineBreak(barIndex)) {
				system.isFull = true;
				system.isLast = false;
				return system;`,
    replace: `
			if (barIndex < endIndex && this._needsLineBreak(barIndex)) {
				system.isFull = true;
				system.brindletForcedBreak = true;
				system.isLast = false;
				return system;`,
  },
  {
    // A change of width lays the score out afresh, as a new render at that
    // width does: the library's resize path would put the bars measured at
    // the old width into lines again, and a bar measured on a line it is no
    // longer on (its spacing, its key and time signatures, the glyphs after
    // its last beat) would keep what it measured there.
    name: 'a resize lays out afresh',
    find: `
	resizeRender() {
		if (this._recreateLayout() || this._recreateCanvas() || this._renderedTracks !== this.tracks || !this.tracks) {
			Logger.debug("Rendering", "Starting full rerendering due to layout or canvas change", null);
			this.render();
		} else if (this.layout.supportsResize) {
			Logger.debug("Rendering", "Starting optimized rerendering for resize");
			this.boundsLookup = new BoundsLookup();
			this.preRender.trigger(true);
			this.canvas.settings = this.settings;
			this.layout.resize();
			this._onRenderFinished();
			this.postRenderFinished.trigger();
		} else Logger.debug("Rendering", "Current layout does not support dynamic resizing, nothing was done", null);
		Logger.debug("Rendering", "Resize finished");
	}`,
    replace: `
	resizeRender() {
		this.render();
	}`,
  },
  {
    // Only a system that ended because the page was full is stretched.
    name: 'fitting a system',
    find: `
		if (system.isFull || system.width > this._maxWidth || this.renderer.settings.display.justifyLastSystem) this._scaleToWidth(system, this._maxWidth);`,
    replace: `
		if (system.isFull && !system.brindletForcedBreak || system.width > this._maxWidth || this.renderer.settings.display.justifyLastSystem) this._scaleToWidth(system, this._maxWidth);`,
  },
  {
    // A bar carried over to the next line (the line it was tried on was
    // full) is laid out afresh on that line rather than moved there with
    // what it measured on the line before (its spacing, the width of its
    // glyphs after the last beat, the accidentals of notes tied into it): so
    // a line depends only on its own bars, and a partial re-layout draws
    // exactly what a full one does.
    name: 'a carried bar is laid out on its own line',
    find: `
			if (this._barsFromPreviousSystem.length > 0) for (const renderer of this._barsFromPreviousSystem) {
				system.addMasterBarRenderers(this.renderer.tracks, renderer);
				barIndex = renderer.lastMasterBarIndex;
			}`,
    replace: `
			if (this._barsFromPreviousSystem.length > 0) for (const carried of this._barsFromPreviousSystem) {
				const at = this._allMasterBarRenderers.lastIndexOf(carried);
				if (at >= 0) this._allMasterBarRenderers.splice(at, 1);
				const renderers = system.addBars(this.renderer.tracks, carried.masterBar.index, carried.additionalMultiBarRestIndexes);
				this._allMasterBarRenderers.push(renderers);
				barIndex = renderers.lastMasterBarIndex;
			}`,
  },
  // A tie or slur looks up the bars it runs between again when the renderer
  // it found was taken back from a line that was full (a bar carried over is
  // laid out afresh on the next line): else it would take its end for a bar
  // not yet laid out and draw itself into every line after its start.
  ...['startNoteRenderer', 'endNoteRenderer', 'startBeatRenderer', 'endBeatRenderer'].map((member) => ({
    name: `tie ends taken back (${member})`,
    find: `
		if (!this.${member}) this.${member} =`,
    replace: `
		if (!this.${member}?.staff) this.${member} =`,
  })),
  {
    // A partial re-layout keeps the slurs that kept lines started; a full
    // layout starts afresh.
    name: 'slurs of kept lines',
    find: `
	layoutAndRender(renderHints) {
		this.slurRegistry.clear();
		const score = this.renderer.score;`,
    replace: `
	layoutAndRender(renderHints) {
		const score = this.renderer.score;`,
  },
  {
    name: 'slurs of a full layout',
    find: `
			if (this.doUpdateForBars(renderHints)) return;
		}
		this._lazyPartials.clear();`,
    replace: `
			if (this.doUpdateForBars(renderHints)) return;
		}
		this.slurRegistry.clear();
		this._lazyPartials.clear();`,
  },
  {
    // The slurs started from a bar on, taken out of the registry (to be laid
    // out again or put back with the lines they belong to, unless their bar
    // went); the slurs started from a bar on; and the slurs left in the
    // registry made to look up where they end again, in the new lines.
    name: 'slurs taken from a bar on',
    find: `
	clear() {
		this._staffLookup.clear();
	}
	startMultiSystemSlur(startGlyph) {`,
    replace: `
	clear() {
		this._staffLookup.clear();
	}
	brindletTakeFrom(barIndex) {
		const taken = [];
		for (const container of this._staffLookup.values()) for (const [id, info] of container.startedSlurs) if (info.startGlyph.renderer.bar.index >= barIndex) {
			taken.push([container, id, info]);
			container.startedSlurs.delete(id);
		}
		return taken;
	}
	brindletPutBack(taken, barIndex) {
		for (const [container, id, info] of taken) {
			const bar = info.startGlyph.renderer.bar;
			if (bar.staff.bars[bar.index] === bar && bar.index >= barIndex) container.startedSlurs.set(id, info);
		}
	}
	brindletStartedFrom(barIndex) {
		const glyphs = [];
		for (const container of this._staffLookup.values()) for (const info of container.startedSlurs.values()) if (info.startGlyph.renderer.bar.index >= barIndex) glyphs.push(info.startGlyph);
		return glyphs;
	}
	brindletForgetEnds() {
		for (const container of this._staffLookup.values()) for (const info of container.startedSlurs.values()) {
			const glyph = info.startGlyph;
			if ("endNoteRenderer" in glyph) glyph.endNoteRenderer = null;
			if ("endBeatRenderer" in glyph) glyph.endBeatRenderer = null;
			info.endGlyph = void 0;
		}
	}
	startMultiSystemSlur(startGlyph) {`,
  },
  {
    // A partial re-layout from the line that holds the first changed bar:
    // the renderers, pictures, bounds and slurs of the lines it replaces, and
    // the blocks below the last line (laid out anew after it), are dropped (a
    // resize would otherwise lay their bars out twice, and they would stay
    // alive for good); with the hint brindletUnchangedFrom (the first bar
    // after the change whose line may be kept) it stops at the first old
    // line that begins at that bar or later where a new line begins, however
    // many lines the bars before it now take, and keeps that line and every
    // one after it, moved up or down by what the lines before them grew or
    // shrank and numbered on from them.
    name: 'partial re-layout',
    find: `
		const firstRebuiltBarIndex = this._systems[systemIndex].masterBarsRenderers[0].masterBar.index;
		this.renderer.boundsLookup.clearFromMasterBar(firstRebuiltBarIndex);
		const removeSystems = this._systems.splice(systemIndex, this._systems.length - systemIndex);
		this._systemPartialIds.splice(systemIndex, this._systemPartialIds.length - systemIndex);
		const system = removeSystems[0];
		let y = system.y;
		const firstBarIndex = system.masterBarsRenderers[0].masterBar.index;
		for (const preSystemPartial of this._preSystemPartialIds) this.reregisterPartial(preSystemPartial);
		for (let i = 0; i < systemIndex; i++) this.reregisterPartial(this._systemPartialIds[i]);
		y = this._layoutAndRenderScore(y, firstBarIndex);`,
    replace: `
		const firstRebuiltBarIndex = this._systems[systemIndex].masterBarsRenderers[0].masterBar.index;
		const lookup = this.renderer.boundsLookup;
		const firstOld = lookup.staffSystems.findIndex((s) => s.bars.length > 0 && s.bars[0].index >= firstRebuiltBarIndex);
		const oldBounds = firstOld < 0 ? [] : lookup.staffSystems.splice(firstOld);
		lookup.brindletForget(oldBounds);
		const removeSystems = this._systems.splice(systemIndex, this._systems.length - systemIndex);
		const removedPartialIds = this._systemPartialIds.splice(systemIndex, this._systemPartialIds.length - systemIndex);
		const removedPartials = removedPartialIds.map((id) => this._lazyPartials.get(id));
		for (const id of removedPartialIds) this._lazyPartials.delete(id);
		const lineIds = new Set([...this._preSystemPartialIds, ...this._systemPartialIds]);
		for (const id of [...this._lazyPartials.keys()]) if (!lineIds.has(id)) this._lazyPartials.delete(id);
		for (const old of removeSystems) this._brindletForgetRenderers(old);
		this._allMasterBarRenderers = this._allMasterBarRenderers.filter((r) => r.masterBar.index < firstRebuiltBarIndex);
		this._barsFromPreviousSystem = [];
		const slurs = this.slurRegistry.brindletTakeFrom(firstRebuiltBarIndex);
		this.slurRegistry.brindletForgetEnds();
		const system = removeSystems[0];
		let y = system.y;
		const firstBarIndex = system.masterBarsRenderers[0].masterBar.index;
		for (const preSystemPartial of this._preSystemPartialIds) this.reregisterPartial(preSystemPartial);
		for (let i = 0; i < systemIndex; i++) this.reregisterPartial(this._systemPartialIds[i]);
		const unchangedFrom = renderHints.brindletUnchangedFrom;
		const kept = unchangedFrom === void 0 ? null : {
			unchangedFrom,
			firstRebuilt: firstRebuiltBarIndex,
			systems: removeSystems,
			partialIds: removedPartialIds,
			partials: removedPartials,
			bounds: oldBounds,
			slurs,
			next: 0
		};
		y = this._layoutAndRenderScore(y, firstBarIndex, kept);`,
  },
  {
    name: 'laying out lines up to the kept ones',
    find: `
	_layoutAndRenderScore(y, startIndex) {
		let currentBarIndex = startIndex;
		const endBarIndex = this.lastBarIndex;
		while (currentBarIndex <= endBarIndex) {
			const system = this._createStaffSystem(currentBarIndex, endBarIndex);
			this._systems.push(system);
			system.x = this.pagePadding[0];
			system.y = y;
			currentBarIndex = system.lastBarIndex + 1;
			this._fitSystem(system);
			Logger.debug(this.name, \`Rendering partial from bar \${system.firstBarIndex} to \${system.lastBarIndex}\`, null);
			y += this._paintSystem(system, y);
		}
		return y;
	}`,
    replace: `
	_layoutAndRenderScore(y, startIndex, kept = null) {
		let currentBarIndex = startIndex;
		const endBarIndex = this.lastBarIndex;
		while (currentBarIndex <= endBarIndex) {
			const system = this._createStaffSystem(currentBarIndex, endBarIndex);
			this._systems.push(system);
			system.x = this.pagePadding[0];
			system.y = y;
			currentBarIndex = system.lastBarIndex + 1;
			this._fitSystem(system);
			Logger.debug(this.name, \`Rendering partial from bar \${system.firstBarIndex} to \${system.lastBarIndex}\`, null);
			y += this._paintSystem(system, y);
			if (kept && currentBarIndex >= kept.unchangedFrom) {
				while (kept.next < kept.systems.length && kept.systems[kept.next].firstBarIndex < currentBarIndex) kept.next++;
				const old = kept.systems[kept.next];
				if (old && old.firstBarIndex === currentBarIndex && !this._brindletSlursReach(currentBarIndex, kept)) return this._brindletKeepSystems(y, kept, kept.next);
			}
		}
		return y;
	}
	// Whether a slur or tie started in the lines laid out again, in the old
	// layout or in the new one, reaches the line that begins at the given
	// bar: what that line draws of it was drawn from the old start.
	_brindletSlursReach(barIndex, kept) {
		const reaches = (glyph) => {
			const end = glyph.endNote?.beat ?? glyph.endBeat;
			if (!end) return true;
			const bar = end.voice.bar;
			return bar.staff.bars[bar.index] === bar && bar.index >= barIndex;
		};
		const startedBefore = (glyph) => {
			const bar = glyph.renderer.bar;
			return bar.staff.bars[bar.index] !== bar || bar.index < barIndex;
		};
		return kept.slurs.some(([, , info]) => startedBefore(info.startGlyph) && reaches(info.startGlyph)) || this.slurRegistry.brindletStartedFrom(kept.firstRebuilt).some(reaches);
	}
	// Takes the old lines from the given one on back as they were (moved up
	// or down to follow the lines before them): their renderers, pictures,
	// bounds and the slurs they started.
	_brindletKeepSystems(y, kept, from) {
		const dy = y - kept.systems[from].y;
		for (const carried of this._barsFromPreviousSystem) {
			const at = this._allMasterBarRenderers.lastIndexOf(carried);
			if (at >= 0) this._allMasterBarRenderers.splice(at, 1);
		}
		this._barsFromPreviousSystem = [];
		const firstKeptBar = kept.systems[from].firstBarIndex;
		this.slurRegistry.brindletTakeFrom(firstKeptBar);
		this.slurRegistry.brindletPutBack(kept.slurs, firstKeptBar);
		for (let i = from; i < kept.systems.length; i++) {
			const system = kept.systems[i];
			system.y += dy;
			system.index = this._systems.length;
			const args = kept.partials[i]?.args;
			if (args) args.y += dy * this.renderer.settings.display.scale;
			this._systems.push(system);
			for (const renderers of system.masterBarsRenderers) this._allMasterBarRenderers.push(renderers);
			for (const staff of system.allStaves) for (const renderer of staff.barRenderers) this.registerBarRenderer(staff.staffId, renderer);
			const id = kept.partialIds[i];
			this._systemPartialIds.push(id);
			if (kept.partials[i]) this._lazyPartials.set(id, kept.partials[i]);
			this.reregisterPartial(id);
			y += Math.floor(system.height);
		}
		const lookup = this.renderer.boundsLookup;
		const move = (b) => {
			if (b) b.y += dy;
		};
		for (const bounds of kept.bounds) {
			if (bounds.bars.length === 0 || bounds.bars[0].index < firstKeptBar) continue;
			if (dy !== 0) {
				move(bounds.realBounds);
				move(bounds.visualBounds);
				for (const bar of bounds.bars) {
					move(bar.realBounds);
					move(bar.visualBounds);
					move(bar.lineAlignedBounds);
					for (const staffBar of bar.bars) {
						move(staffBar.realBounds);
						move(staffBar.visualBounds);
						for (const beat of staffBar.beats) {
							move(beat.realBounds);
							move(beat.visualBounds);
							for (const note of beat.notes ?? []) move(note.noteHeadBounds);
						}
					}
				}
			}
			lookup.addStaffSystem(bounds);
			for (const bar of bounds.bars) {
				lookup.addMasterBar(bar);
				for (const staffBar of bar.bars) for (const beat of staffBar.beats) lookup.addBeat(beat);
			}
		}
		return y;
	}
	// Forgets the renderers of a line that is laid out again.
	_brindletForgetRenderers(system) {
		for (const staff of system.allStaves) {
			const lookup = this._barRendererLookup.get(staff.staffId);
			if (!lookup) continue;
			for (const renderer of staff.barRenderers) if (lookup.get(renderer.bar.id) === renderer) lookup.delete(renderer.bar.id);
		}
	}`,
  },
  {
    // A picture is handed to the page once drawn: the layout keeps what it
    // needs to draw it again, not the picture (every block ever drawn would
    // keep its picture's text alive for good).
    name: 'pictures are not kept by the layout',
    find: `
		args.renderResult = canvas.endRender();
		this.renderer.partialRenderFinished.trigger(args);`,
    replace: `
		args.renderResult = canvas.endRender();
		this.renderer.partialRenderFinished.trigger(args);
		args.renderResult = void 0;`,
  },
  {
    // A play cursor move queued while the player was not playing (to where
    // it last stood, before a start elsewhere) is not a played beat when it
    // runs after playback began: it neither counts as played nor takes the
    // view along.
    name: 'cursor moves queued at rest',
    find: `
		this.uiFacade.beginInvoke(() => {
			this._internalCursorUpdateBeat(lookupResult, stop, cache, beatBoundings, shouldScroll, cursorSpeed, forceUpdate);
		});`,
    replace: `
		const queuedWhilePlaying = this._player.state === PlayerState.Playing;
		this.uiFacade.beginInvoke(() => {
			this._internalCursorUpdateBeat(lookupResult, stop || !queuedWhilePlaying, cache, beatBoundings, shouldScroll, cursorSpeed, forceUpdate);
		});`,
  },
  {
    // Reading a score text does not start the ids of bars, voices, beats
    // and notes again at 0: bars read from a stretch of the text are put into
    // the score on screen, whose parts the library finds by their ids.
    name: 'ids of every score read stay apart',
    find: `
		this._parser = new AlphaTexParser(tex);
		this.settings = settings;
		Score.resetIds();`,
    replace: `
		this._parser = new AlphaTexParser(tex);
		this.settings = settings;`,
  },
  {
    // The bounds of lines a partial re-layout replaces are taken out by what
    // they hold, not by going through every beat of the score.
    name: 'forgetting the bounds of replaced lines',
    find: `
	/**
	* Adds a new staff sytem to the lookup.
	* @param bounds The staff system bounds to add.
	*/
	addStaffSystem(bounds) {`,
    replace: `
	brindletForget(systems) {
		for (const system of systems) for (const bar of system.bars) {
			if (this._masterBarLookup.get(bar.index) === bar) this._masterBarLookup.delete(bar.index);
			for (const staffBar of bar.bars) for (const beat of staffBar.beats) {
				const list = this._beatLookup.get(beat.beat.id);
				if (!list) continue;
				const kept = list.filter((b) => b !== beat);
				if (kept.length === 0) this._beatLookup.delete(beat.beat.id);
				else this._beatLookup.set(beat.beat.id, kept);
			}
		}
		this._currentStaffSystem = null;
	}
	/**
	* Adds a new staff sytem to the lookup.
	* @param bounds The staff system bounds to add.
	*/
	addStaffSystem(bounds) {`,
  },
  {
    // A block registered again with the same picture (a line that a partial
    // re-layout kept) keeps the picture it shows instead of being drawn
    // again when it comes into view.
    name: 'kept blocks keep their pictures',
    find: `
			placeholder.layoutResultId = renderResult.id;
			placeholder.resultState = 0;
			placeholder.renderedResultId = void 0;
			placeholder.renderedResult = void 0;`,
    replace: `
			const samePicture = renderResult.reuseViewport && placeholder.layoutResultId === renderResult.id && placeholder.renderedResultId === renderResult.id;
			placeholder.layoutResultId = renderResult.id;
			if (!samePicture) {
				placeholder.resultState = 0;
				placeholder.renderedResultId = void 0;
				placeholder.renderedResult = void 0;
			}
			placeholder.brindletSamePicture = samePicture;`,
  },
  {
    // A block kept with its picture is watched already: watching it afresh
    // for every kept line costs an edit as much as the lines it keeps.
    name: 'kept blocks stay watched',
    find: `
			if (this._api.settings.core.enableLazyLoading) {
				this._intersectionObserver.unobserve(placeholder);
				this._intersectionObserver.observe(placeholder);
			}
			this._totalResultCount++;`,
    replace: `
			if (this._api.settings.core.enableLazyLoading && !placeholder.brindletSamePicture) {
				this._intersectionObserver.unobserve(placeholder);
				this._intersectionObserver.observe(placeholder);
			}
			this._totalResultCount++;`,
  },
  {
    // A score that shows a window of a longer one numbers its bars as the
    // whole does: from the window's first bar (score.brindletFirstBar) on.
    // The notation and the tab staff each number their bars.
    name: 'bar numbers of a window',
    times: 2,
    find: `
		if (this.shouldCreateBarNumber()) this.addPreBeatGlyph(new BarNumberGlyph(0, this.getLineHeight(-.5), this.bar.index + 1));`,
    replace: `
		if (this.shouldCreateBarNumber()) this.addPreBeatGlyph(new BarNumberGlyph(0, this.getLineHeight(-.5), this.bar.index + 1 + (this.bar.staff.track.score.brindletFirstBar ?? 0)));`,
  },
  {
    // A start makes its worklet (and starts its source) once the worklet's
    // module has loaded, which on a busy machine takes a while. A stop
    // meanwhile drops the start's source; a start meanwhile makes a source
    // of its own. The worklet is made only while the start's own source is
    // the output's.
    name: 'one audio worklet for the latest start',
    find: `
		const ctx = this.context;
		if (this._pendingEvents) this._pendingEvents = void 0;
		BrowserUiFacade.createAlphaSynthAudioWorklet(ctx, this._settings).then(() => {
			this._worklet = new AudioWorkletNode(ctx, "alphatab", {`,
    replace: `
		const ctx = this.context;
		const source = this.source;
		if (this._pendingEvents) this._pendingEvents = void 0;
		BrowserUiFacade.createAlphaSynthAudioWorklet(ctx, this._settings).then(() => {
			if (this.source !== source) return;
			this._worklet = new AudioWorkletNode(ctx, "alphatab", {`,
  },
  {
    // A stop before the worklet was made: the source never started, and
    // stopping it would throw (and leave the output half stopped).
    name: 'a stop before the worklet was made',
    find: `
	pause() {
		super.pause();
		if (this._worklet) {`,
    replace: `
	pause() {
		if (!this._worklet) this.source = null;
		super.pause();
		if (this._worklet) {`,
  },
];

function occurrences(text, anchor) {
  return text.split(anchor).length - 1;
}

// The patched text of alphaTab.core.mjs; throws naming the first anchor that
// does not occur as often as its patch says (once, unless it says `times`).
export function patchAlphaTabCore(source) {
  let text = source;
  for (const patch of patches) {
    const count = occurrences(text, patch.find);
    const times = patch.times ?? 1;
    if (count !== times) {
      const expected = times === 1 ? 'exactly once' : `exactly ${times} times`;
      throw new Error(`alphaTab patch "${patch.name}": its anchor occurs ${count} times in alphaTab.core.mjs, expected ${expected}`);
    }
    text = text.replaceAll(patch.find, () => patch.replace);
  }
  return text;
}
