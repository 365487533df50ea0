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
//   that begins with the bar a new line begins with (keeping that line and
//   all after it where they are, moved up or down and numbered on as
//   needed, a line whose numbers change size laid out again), blocks it
//   keeps keep their pictures and stay watched, and the ids of every score
//   text read stay apart, since bars of several are put together in the
//   score on screen; the layout keeps no picture once it is handed to the
//   page, and no block of a layout before;
// - with a budget from the page, a layout lays out the lines in view at
//   once and the rest a slice a task, and a render asked for meanwhile ends
//   it where it stands (web/view/layout-budget.ts);
// - a play cursor move queued while the player did not play is no played
//   beat once it runs;
// - a score that is a window of a longer one numbers its bars as the whole;
// - the sound output makes its audio worklet only for the latest start: a
//   stop, or a stop and a start, that comes while the worklet's module
//   loads neither throws nor leaves a second worklet behind that floods
//   the synthesizer with messages until playback stalls, and a start taken
//   over so fails quietly (its audio context may be closed by then);
// - a font check waits for the page's fonts however long they take: the
//   library gave a font up after 5 s of waiting and measured the score's
//   text with the next family of its list from then on, so that a start on
//   a busy machine laid every score out with another font's widths;
// - the page's blocks are watched from the API's making on: the library
//   began to watch them in its first animation frame, and a busy machine
//   that held that frame back past two renders drew the first score's
//   blocks above the second's.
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
    // A layout goes on in later tasks when the page gives the renderer a
    // budget (brindletBudget): it lays out the lines up to the part of the
    // score in view at once, then a slice of lines a task, and reports its
    // end only once the last line is laid out. A render asked for meanwhile
    // first ends the layout where it stands (brindletStop): the lines laid
    // out so far are the score's, the rest is laid out by the next one.
    name: 'a render ends a layout that goes on',
    find: `
	render(renderHints) {
		if (this.width === 0) {`,
    replace: `
	render(renderHints) {
		this.brindletStop();
		if (this.width === 0) {`,
  },
  {
    name: 'a layout that goes on in later tasks',
    find: `
	_layoutAndRender(renderHints) {
		Logger.debug("Rendering", \`Rendering at scale \${this.settings.display.scale} with layout \${this.layout.name}\`, null);
		this.layout.layoutAndRender(renderHints);
		this._renderedTracks = this.tracks;
		this._onRenderFinished();
		this.postRenderFinished.trigger();
	}`,
    replace: `
	_layoutAndRender(renderHints) {
		this.layout.layoutAndRender(renderHints);
		if (!this.brindletPending) this._brindletFinish();
	}
	// Whether a layout goes on in later tasks, and whether the last one was
	// ended before the score's end (the next partial re-layout goes on from
	// its last line).
	get brindletPending() {
		return !!this.layout?._brindletJob;
	}
	get brindletCut() {
		return !!this.layout?._brindletCut;
	}
	_brindletFinish() {
		this._renderedTracks = this.tracks;
		this._onRenderFinished();
		this.postRenderFinished.trigger();
	}
	// Ends a layout that goes on where it stands, as a render that ended.
	brindletStop() {
		const layout = this.layout;
		if (!layout?._brindletJob) return false;
		layout._brindletCutJob(layout._brindletJob);
		this._brindletFinish();
		return true;
	}`,
  },
  {
    // A new layout lays its lines out as a job (see below).
    name: 'the lines of a new layout',
    find: `
		y = this._layoutAndRenderChordDiagrams(y, -1);
		y = this._layoutAndRenderScore(y, this.firstBarIndex);
		y = this.layoutAndRenderBottomScoreInfo(y);
		y = this._layoutAndRenderAnnotation(y);
		this.height = (y + this.pagePadding[3]) * this.renderer.settings.display.scale;
	}`,
    replace: `
		y = this._layoutAndRenderChordDiagrams(y, -1);
		this._brindletLayOut(y, this.firstBarIndex, null, renderHints?.brindletLayOutTo);
	}`,
  },
  {
    // A renderer of a line that a partial re-layout may still keep is not
    // found while the lines before it are laid out again: what those lines
    // look up (the other end of a tie, say) is a bar of theirs or one not
    // laid out yet, as in a new layout.
    name: 'renderers of lines not yet kept',
    find: `
	getRendererForBar(key, bar) {
		const barRendererId = bar.id;
		if (this._barRendererLookup.has(key) && this._barRendererLookup.get(key).has(barRendererId)) return this._barRendererLookup.get(key).get(barRendererId);
		return null;
	}`,
    replace: `
	getRendererForBar(key, bar) {
		const renderer = this._barRendererLookup.get(key)?.get(bar.id);
		if (!renderer || renderer.staff?.system?.brindletOld) return null;
		return renderer;
	}`,
  },
  {
    // The bounds of a line are known by the line.
    name: 'the bounds of a line',
    find: `
		args.firstMasterBarIndex = system.firstBarIndex;
		args.lastMasterBarIndex = system.lastBarIndex;
		system.buildBoundingsLookup(0, 0);
		this.registerPartial(args, (canvas) => {`,
    replace: `
		args.firstMasterBarIndex = system.firstBarIndex;
		args.lastMasterBarIndex = system.lastBarIndex;
		// Told to the page as the line is registered, by the layout that
		// found it as it was; a later time (a kept line) it shows its own.
		args.brindletSameAs = system.brindletSameAs;
		system.brindletSameAs = void 0;
		const lookup = this.renderer.boundsLookup;
		const before = lookup.staffSystems.length;
		system.buildBoundingsLookup(0, 0);
		system.brindletBounds = lookup.staffSystems.length > before ? lookup.staffSystems[lookup.staffSystems.length - 1] : null;
		this.registerPartial(args, (canvas) => {`,
  },
  {
    // A line laid out again as it was tells the page so once, as it is
    // registered: registered again later (kept, numbered on) it is drawn
    // from its own layout.
    name: 'a line told as it was, once',
    find: `
		this._systemPartialIds.push(args.id);
		return height;`,
    replace: `
		this._systemPartialIds.push(args.id);
		args.brindletSameAs = void 0;
		return height;`,
  },
  {
    // A partial re-layout from the line that holds the first changed bar
    // (or, after a layout that was ended midway, from its last line when
    // the change lies beyond it). The lines from there on become old lines:
    // their pictures are dropped and their renderers are not found until
    // they are kept. With the hint brindletUnchangedFrom (the first bar
    // after the change whose line may be kept) the layout stops at the
    // first old line that begins, at that bar or later, with the bar a new
    // line begins with, however many lines the bars before it now take,
    // and keeps it and the old lines after it, moved up or down by what the
    // lines before them grew or shrank and numbered on from them. An old
    // line is forgotten (renderers, bounds) once the layout has passed it.
    name: 'partial re-layout',
    find: `
		const systemIndex = this._systems.findIndex((s) => {
			const first = s.masterBarsRenderers[0].masterBar.index;
			const last = s.masterBarsRenderers[s.masterBarsRenderers.length - 1].masterBar.index;
			return first <= firstModifiedMasterBar && firstModifiedMasterBar <= last;
		});
		if (systemIndex === -1 || !this.renderer.settings.core.enableLazyLoading) return false;
		const firstRebuiltBarIndex = this._systems[systemIndex].masterBarsRenderers[0].masterBar.index;
		this.renderer.boundsLookup.clearFromMasterBar(firstRebuiltBarIndex);
		const removeSystems = this._systems.splice(systemIndex, this._systems.length - systemIndex);
		this._systemPartialIds.splice(systemIndex, this._systemPartialIds.length - systemIndex);
		const system = removeSystems[0];
		let y = system.y;
		const firstBarIndex = system.masterBarsRenderers[0].masterBar.index;
		for (const preSystemPartial of this._preSystemPartialIds) this.reregisterPartial(preSystemPartial);
		for (let i = 0; i < systemIndex; i++) this.reregisterPartial(this._systemPartialIds[i]);
		y = this._layoutAndRenderScore(y, firstBarIndex);
		y = this.layoutAndRenderBottomScoreInfo(y);
		y = this._layoutAndRenderAnnotation(y);
		this.height = (y + this.pagePadding[3]) * this.renderer.settings.display.scale;
		return true;
	}`,
    replace: `
		let systemIndex = this._systems.findIndex((s) => {
			const first = s.masterBarsRenderers[0].masterBar.index;
			const last = s.masterBarsRenderers[s.masterBarsRenderers.length - 1].masterBar.index;
			return first <= firstModifiedMasterBar && firstModifiedMasterBar <= last;
		});
		const lastSystem = this._systems[this._systems.length - 1];
		if (systemIndex === -1 && this._brindletCut && lastSystem && firstModifiedMasterBar > lastSystem.lastBarIndex) systemIndex = this._systems.length - 1;
		if (systemIndex === -1 || !this.renderer.settings.core.enableLazyLoading) return false;
		const firstRebuiltBarIndex = this._systems[systemIndex].masterBarsRenderers[0].masterBar.index;
		const removeSystems = this._systems.splice(systemIndex, this._systems.length - systemIndex);
		const removedPartialIds = this._systemPartialIds.splice(systemIndex, this._systemPartialIds.length - systemIndex);
		const removedPartials = removedPartialIds.map((id) => this._lazyPartials.get(id));
		for (const id of removedPartialIds) this._lazyPartials.delete(id);
		const lineIds = new Set([...this._preSystemPartialIds, ...this._systemPartialIds]);
		for (const id of [...this._lazyPartials.keys()]) if (!lineIds.has(id)) this._lazyPartials.delete(id);
		const lookup = this.renderer.boundsLookup;
		const firstBounds = removeSystems[0].brindletBounds;
		let firstOld = firstBounds ? lookup.staffSystems.indexOf(firstBounds) : -1;
		if (firstOld < 0) firstOld = lookup.staffSystems.findIndex((s) => s.bars.length > 0 && s.bars[0].index >= firstRebuiltBarIndex);
		if (firstOld >= 0) lookup.staffSystems.splice(firstOld);
		lookup._currentStaffSystem = null;
		for (const old of removeSystems) old.brindletOld = true;
		this._allMasterBarRenderers = this._allMasterBarRenderers.filter((r) => r.masterBar.index < firstRebuiltBarIndex);
		this._barsFromPreviousSystem = [];
		const slurs = this.slurRegistry.brindletTakeFrom(firstRebuiltBarIndex);
		this.slurRegistry.brindletForgetEnds();
		const y = removeSystems[0].y;
		for (const preSystemPartial of this._preSystemPartialIds) this.reregisterPartial(preSystemPartial);
		for (let i = 0; i < systemIndex; i++) this.reregisterPartial(this._systemPartialIds[i]);
		this._brindletLayOut(y, firstRebuiltBarIndex, {
			unchangedFrom: renderHints.brindletUnchangedFrom,
			sameBefore: renderHints.brindletSameBefore,
			firstRebuilt: firstRebuiltBarIndex,
			systems: removeSystems,
			partialIds: removedPartialIds,
			partials: removedPartials,
			slurs,
			next: 0
		}, renderHints.brindletLayOutTo);
		return true;
	}
	// Lays out the lines from a bar on (for a partial re-layout, with the
	// old lines it may keep), then what comes after the last: at once, or
	// with a budget, the lines up to those in view and the caret's at once
	// (where this layout reaches them) and the rest a slice a task. With
	// \`to\`, the layout ends at that bar as a layout ended midway: the bars
	// after it are not the score's yet.
	_brindletLayOut(y, startIndex, kept, to) {
		const job = {
			y,
			bar: startIndex,
			kept,
			to: to ?? Infinity,
			started: false
		};
		this._brindletCut = false;
		this._brindletJob = job;
		this._brindletStep(job);
	}
	_brindletStep(job) {
		const budget = this.renderer.brindletBudget ?? null;
		const first = !job.started;
		job.started = true;
		const began = budget ? budget.now() : 0;
		const endBarIndex = Math.min(this.lastBarIndex, job.to);
		// Whether this layout lays out lines in view that are not laid out yet.
		const pastView = () => job.y >= budget.untilY() && job.bar > budget.untilBar();
		const inReach = budget ? budget.untilBar() <= endBarIndex && !(first && pastView()) : false;
		let lines = 0;
		while (job.bar <= endBarIndex) {
			if (budget) {
				// Where this layout does not reach the lines in view, its first
				// slice comes in a task of its own too.
				const waits = first && !inReach && lines === 0 || lines > 0 && budget.now() - began >= budget.sliceMs;
				// Lines in view far below the change (a change near the top
				// of a long score seen at its end) come in slices too, once
				// the first slice has held the page that long.
				const overdue = waits && first && budget.firstSliceMs !== void 0 && budget.now() - began >= budget.firstSliceMs;
				if (waits && (!first || !inReach || pastView() || overdue)) {
					budget.schedule(() => this._brindletResume(job));
					return;
				}
			}
			lines++;
			const system = this._createStaffSystem(job.bar, endBarIndex);
			this._systems.push(system);
			system.x = this.pagePadding[0];
			system.y = job.y;
			job.bar = system.lastBarIndex + 1;
			this._fitSystem(system);
			if (job.kept) system.brindletSameAs = this._brindletSamePicture(job.kept, system);
			job.y += this._paintSystem(system, job.y);
			if (job.kept) this._brindletPassOldLines(job);
		}
		this._brindletJob = null;
		if (endBarIndex < this.lastBarIndex) {
			this._brindletCutAt(job);
			return;
		}
		this._brindletForgetOldLines(job.kept);
		let y = this.layoutAndRenderBottomScoreInfo(job.y);
		y = this._layoutAndRenderAnnotation(y);
		this.height = (y + this.pagePadding[3]) * this.renderer.settings.display.scale;
	}
	_brindletResume(job) {
		if (this._brindletJob !== job) return;
		this._brindletStep(job);
		if (this._brindletJob === null) this.renderer._brindletFinish();
	}
	// Ends the job where it stands: the lines laid out are the score's; the
	// next partial re-layout goes on from the last of them.
	_brindletCutJob(job) {
		this._brindletJob = null;
		this._brindletCutAt(job);
	}
	_brindletCutAt(job) {
		this._brindletCut = true;
		// A bar carried over to a line not laid out is not laid out.
		for (const carried of this._barsFromPreviousSystem) {
			const at = this._allMasterBarRenderers.lastIndexOf(carried);
			if (at >= 0) this._allMasterBarRenderers.splice(at, 1);
			for (const renderer of carried.renderers) for (const lookup of this._barRendererLookup.values()) if (lookup.get(renderer.bar.id) === renderer) lookup.delete(renderer.bar.id);
		}
		this._barsFromPreviousSystem = [];
		this._brindletForgetOldLines(job.kept);
		this.height = Math.max(this.height, (job.y + this.pagePadding[3]) * this.renderer.settings.display.scale);
	}
	// After a line was laid out: the old lines it passed are forgotten, and
	// the old lines from the one that begins where the next line would are
	// kept, where they may be.
	_brindletPassOldLines(job) {
		const kept = job.kept;
		const score = this.renderer.score;
		const placeOf = (system) => {
			const mb = system.masterBarsRenderers[0].masterBar;
			return score.masterBars[mb.index] === mb ? mb.index : -1;
		};
		while (kept.next < kept.systems.length && placeOf(kept.systems[kept.next]) < job.bar) this._brindletForgetOldLine(kept.systems[kept.next++]);
		if (kept.unchangedFrom === void 0 || job.bar < kept.unchangedFrom) return;
		const old = kept.systems[kept.next];
		if (old && placeOf(old) === job.bar && !this._brindletSlursReach(job.bar, kept)) this._brindletKeepSystems(job);
	}
	// The block of the old line this line draws exactly as it was: the same
	// bars, none changed, in the same place at the same size. Its block keeps
	// the picture it shows (a line before the change is laid out again only
	// to learn that the changed bar still does not fit on it).
	_brindletSamePicture(kept, system) {
		if (kept.sameBefore === void 0 || system.lastBarIndex >= kept.sameBefore) return void 0;
		for (let i = 0; i < kept.systems.length; i++) {
			const old = kept.systems[i];
			// What its picture shows: the bars it held then, not where they stand now.
			const shows = kept.partials[i]?.args;
			if (!shows || old.firstBarIndex !== shows.firstMasterBarIndex) continue;
			if (old.y === system.y && shows.firstMasterBarIndex === system.firstBarIndex && shows.lastMasterBarIndex === system.lastBarIndex && Math.floor(old.height) === Math.floor(system.height) && old.width === system.width) return kept.partialIds[i];
		}
		return void 0;
	}
	_brindletForgetOldLine(system) {
		system.brindletOld = false;
		this._brindletForgetRenderers(system);
		if (system.brindletBounds) this.renderer.boundsLookup.brindletForget([system.brindletBounds]);
	}
	_brindletForgetOldLines(kept) {
		if (!kept) return;
		while (kept.next < kept.systems.length) this._brindletForgetOldLine(kept.systems[kept.next++]);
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
	// The bar numbers of an old line, numbered on from the lines before it:
	// answers false, changing nothing, where a number would take another
	// size (it grows a digit), so that the line is laid out again.
	_brindletRenumber(system) {
		const canvas = this.renderer.canvas;
		const offset = this.renderer.score.brindletFirstBar ?? 0;
		const glyphs = [];
		for (const staff of system.allStaves) for (const renderer of staff.barRenderers) for (const glyph of renderer._preBeatGlyphs.glyphs ?? []) if (glyph instanceof BarNumberGlyph) {
			const number = \`\${renderer.bar.index + 1 + offset}  \`;
			if (glyph._number === number) continue;
			canvas.font = renderer.resources.elementFonts.get(NotationElement.BarNumber);
			const size = canvas.measureText(number);
			if (size.width !== glyph.width || size.height !== glyph.height) return false;
			glyphs.push([glyph, number]);
		}
		for (const [glyph, number] of glyphs) glyph._number = number;
		return true;
	}
	// Takes the old lines from the next one on back as they were (moved up
	// or down to follow the lines before them, numbered on from them) with
	// their renderers, pictures, bounds and the slurs they started, up to
	// one whose numbers take another size.
	_brindletKeepSystems(job) {
		const kept = job.kept;
		// How far a kept line's bars moved in the score: what its partial
		// says it holds against where its first bar stands now.
		const shiftOf = (i) => {
			const args = kept.partials[i]?.args;
			return args ? kept.systems[i].firstBarIndex - args.firstMasterBarIndex : 0;
		};
		if (shiftOf(kept.next) !== 0 && !this._brindletRenumber(kept.systems[kept.next])) return;
		for (const carried of this._barsFromPreviousSystem) {
			const at = this._allMasterBarRenderers.lastIndexOf(carried);
			if (at >= 0) this._allMasterBarRenderers.splice(at, 1);
		}
		this._barsFromPreviousSystem = [];
		// A bar tried at the end of the last new line and carried over was
		// registered with the renderer of that try: the first kept line has it.
		for (const staff of kept.systems[kept.next].allStaves) for (const renderer of staff.barRenderers) this.registerBarRenderer(staff.staffId, renderer);
		this.slurRegistry.brindletTakeFrom(job.bar);
		this.slurRegistry.brindletPutBack(kept.slurs, job.bar);
		const lookup = this.renderer.boundsLookup;
		const scale = this.renderer.settings.display.scale;
		const dy = job.y - kept.systems[kept.next].y;
		let first = true;
		while (kept.next < kept.systems.length) {
			const i = kept.next;
			const system = kept.systems[i];
			const partial = kept.partials[i];
			const args = partial?.args;
			const shift = shiftOf(i);
			if (!first && shift !== 0 && !this._brindletRenumber(system)) break;
			first = false;
			kept.next++;
			system.brindletOld = false;
			system.y += dy;
			system.index = this._systems.length;
			this._systems.push(system);
			for (const renderers of system.masterBarsRenderers) this._allMasterBarRenderers.push(renderers);
			let id = kept.partialIds[i];
			if (args) {
				args.y += dy * scale;
				if (shift !== 0) {
					args.firstMasterBarIndex += shift;
					args.lastMasterBarIndex += shift;
					args.id = ModelUtils.newGuid();
					id = args.id;
				}
				this._lazyPartials.set(id, partial);
			}
			this._systemPartialIds.push(id);
			this.reregisterPartial(id);
			const bounds = system.brindletBounds;
			if (bounds) {
				this._brindletMoveBounds(bounds, dy, shift);
				bounds.index = lookup.staffSystems.length;
				lookup.staffSystems.push(bounds);
			}
			job.y += Math.floor(system.height);
			job.bar = system.lastBarIndex + 1;
		}
		// The keeping stopped at a line whose numbers change size: the slurs
		// that line and those after it started are laid out again with them.
		if (kept.next < kept.systems.length) this.slurRegistry.brindletTakeFrom(job.bar);
	}
	// Moves a kept line's bounds down by dy and numbers its bars on by shift.
	_brindletMoveBounds(bounds, dy, shift) {
		const move = (b) => {
			if (b) b.y += dy;
		};
		if (dy !== 0) {
			move(bounds.realBounds);
			move(bounds.visualBounds);
		}
		const masterBars = this.renderer.boundsLookup._masterBarLookup;
		for (const bar of bounds.bars) {
			if (shift !== 0) {
				if (masterBars.get(bar.index) === bar) masterBars.delete(bar.index);
				bar.index += shift;
				masterBars.set(bar.index, bar);
			}
			if (dy === 0) continue;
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
	// Forgets the renderers of an old line that is not kept.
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
    // A layout ended before the score's end (a piece of the score, or ended
    // by the next render) leaves the blocks after its last line where they
    // are: the next layout places its lines into them, instead of every
    // piece taking hundreds of blocks out of the page and the next putting
    // them back.
    name: 'blocks after a layout ended midway',
    find: `
		if (!renderResult) while (canvasElement.childElementCount > this._totalResultCount) {`,
    replace: `
		const renderer = this._api.renderer;
		if (!renderResult && (renderer.instance ?? renderer).brindletCut) return;
		if (!renderResult) while (canvasElement.childElementCount > this._totalResultCount) {`,
  },
  {
    // A block placed again where it stands (every line before a change and
    // every kept line, at every edit) is left as it is: writing its place
    // again costs the page a new style for every line of the score.
    name: 'blocks placed where they stand',
    find: `
			placeholder.style.zIndex = "1";
			placeholder.style.position = "absolute";
			placeholder.style.left = \`\${renderResult.x}px\`;
			placeholder.style.top = \`\${renderResult.y}px\`;
			placeholder.style.width = \`\${renderResult.width}px\`;
			placeholder.style.height = \`\${renderResult.height}px\`;
			placeholder.style.display = "inline-block";`,
    replace: `
			const place = placeholder.style;
			const set = (name, value) => {
				if (place[name] !== value) place[name] = value;
			};
			set("zIndex", "1");
			set("position", "absolute");
			set("left", \`\${renderResult.x}px\`);
			set("top", \`\${renderResult.y}px\`);
			set("width", \`\${renderResult.width}px\`);
			set("height", \`\${renderResult.height}px\`);
			set("display", "inline-block");`,
  },
  {
    // A block registered again with the same picture (a line that a partial
    // re-layout kept, or laid out again as it was) keeps the picture it
    // shows instead of being drawn again when it comes into view.
    name: 'kept blocks keep their pictures',
    find: `
			placeholder.layoutResultId = renderResult.id;
			placeholder.resultState = 0;
			placeholder.renderedResultId = void 0;
			placeholder.renderedResult = void 0;`,
    replace: `
			const samePicture = renderResult.reuseViewport && placeholder.renderedResultId !== void 0 && (placeholder.layoutResultId === renderResult.id && placeholder.renderedResultId === renderResult.id || renderResult.brindletSameAs !== void 0 && placeholder.renderedResultId === renderResult.brindletSameAs);
			if (samePicture) placeholder.renderedResultId = renderResult.id;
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
    // A start that a stop or a later start took over meanwhile fails
    // quietly: its context may be closed by then.
    name: 'a start taken over while its worklet module loads',
    find: `
		}, (reason) => {
			Logger.error("WebAudio", \`Audio Worklet creation failed: reason=\${reason}\`);`,
    replace: `
		}, (reason) => {
			if (this.source !== source) return;
			Logger.error("WebAudio", \`Audio Worklet creation failed: reason=\${reason}\`);`,
  },
  {
    // The check waits for the document's fonts to be ready before it looks;
    // the timer only warns. A font that fails to load still hands over to
    // the next family of the list, on the failure itself.
    name: 'a font check that waits for the fonts however long they take',
    find: `
			Logger.warning("Rendering", \`Could not load font '\${this._families[0]}' within \${(failCounter + 1) * 5} seconds\`, null);
			if (this._families.length > 1) {
				this._families.shift();
				failCounter = 0;
			} else failCounter++;
		}, 5e3);`,
    replace: `
			Logger.warning("Rendering", \`Could not load font '\${this._families[0]}' within \${(failCounter + 1) * 5} seconds\`, null);
			failCounter++;
		}, 5e3);`,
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
  {
    // Each render places its blocks from the first one on. The facade began
    // to watch renders in its first animation frame; the API watches them
    // as it is made.
    name: 'blocks placed afresh from the first render on',
    find: `
	initialRender() {
		this._api.renderer.preRender.on((_) => {
			this._totalResultCount = 0;
			this._resultIdToElementLookup.clear();
			this._barToElementLookup.clear();
		});`,
    replace: `
	brindletWatchRenders() {
		if (this._brindletWatchesRenders) return;
		this._brindletWatchesRenders = true;
		this._api.renderer.preRender.on((_) => {
			this._totalResultCount = 0;
			this._resultIdToElementLookup.clear();
			this._barToElementLookup.clear();
		});
	}
	initialRender() {
		this.brindletWatchRenders();`,
  },
  {
    name: 'renders watched as the API is made',
    find: `
		this.uiFacade.beginInvoke(() => {
			this.uiFacade.initialRender();
		});`,
    replace: `
		this.uiFacade.brindletWatchRenders?.();
		this.uiFacade.beginInvoke(() => {
			this.uiFacade.initialRender();
		});`,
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
