// Runs igc-xc-score (installed by setup_peers.sh) on one IGC file, one course
// type at a time, for bench_olc: one line per type, "code ms optimal lon lat
// ...": the processor milliseconds of the solver alone (no start-up, no
// parsing; wall time swings with the machine's load), whether it proved its
// course optimal (1 or 0), then the points of its course: start, 3 turnpoints
// and finish for the free flight; the closing start, 3 turnpoints and the
// closing finish for the triangles.
// bench_olc measures them again on its own earth model.
//   node olc_peer.cjs <igc-xc-score folder> <file.igc> od tri fai
// With `all` instead, the ordinary run as a user runs it: every XContest
// course type in one solver call, one line "all ms optimal code score".
'use strict';
const fs = require('fs');
const path = require('path');
const carpeta = path.resolve(process.argv[2]);
const xc = require(path.join(carpeta, 'dist', 'index.cjs'));
const IGCParser = require(path.join(carpeta, '..', 'igc-parser'));
const texto = fs.readFileSync(process.argv[3], 'utf8');
// XContest: free flight, flat triangle and FAI triangle, both closed within
// 20 % of the course and scored as legs minus the gap.
const reglas = { od: xc.scoringRules.XContest[0], tri: xc.scoringRules.XContest[1], fai: xc.scoringRules.XContest[2] };
// The solver run to its end on a fresh parse: its processor milliseconds and result.
function resuelve(lista) {
  const vuelo = IGCParser.parse(texto, { lenient: true });
  const t0 = process.cpuUsage();
  const it = xc.solver(vuelo, lista, {});
  let r;
  do {
    r = it.next();
  } while (!r.done);
  const t = process.cpuUsage(t0);
  return { ms: (t.user + t.system) / 1000, r };
}
for (const codigo of process.argv.slice(4)) {
  if (codigo === 'all') {
    const { ms, r } = resuelve(xc.scoringRules.XContest);
    const s = r.value.scoreInfo;
    console.log(['all', ms.toFixed(1), r.value.optimal ? 1 : 0, r.value.opt.scoring.code, s ? s.score : 0].join(' '));
    continue;
  }
  const { ms, r } = resuelve([reglas[codigo]]);
  const s = r.value.scoreInfo;
  const puntos = [];
  if (s && s.tp) {
    const ini = s.ep ? s.ep.start : s.cp ? s.cp.in : null;
    const fin = s.ep ? s.ep.finish : s.cp ? s.cp.out : null;
    for (const p of [ini, ...s.tp, fin]) if (p) puntos.push(p.x.toFixed(7), p.y.toFixed(7));
  }
  console.log([codigo, ms.toFixed(1), r.value.optimal ? 1 : 0, ...puntos].join(' '));
}
