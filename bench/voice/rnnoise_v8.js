// The same rnnoise.wasm run by Node (V8): the reference for our wasm2c build.
//   node rnnoise_v8.js <rnnoise.wasm> <frames>
// Prints "mean_us <x>" and "p99_us <y>" for one rnnoise_process_frame call.
"use strict";
const fs = require("fs");

const [wasmPath, framesArg] = process.argv.slice(2);
const frames = Number(framesArg || 3000);
let memory;
const imports = {
  a: {
    // emscripten_resize_heap
    a: (requested) => {
      const pages = Math.ceil((requested - memory.buffer.byteLength) / 65536);
      try {
        memory.grow(pages);
        return 1;
      } catch {
        return 0;
      }
    },
    // emscripten_memcpy_big
    b: (dest, src, num) => {
      new Uint8Array(memory.buffer).copyWithin(dest, src, src + num);
    },
  },
};
const instance = new WebAssembly.Instance(new WebAssembly.Module(fs.readFileSync(wasmPath)), imports);
const e = instance.exports;
memory = e.c;
e.d();
const state = e.f(0);
const frame = e.g(480 * 4);

// Deterministic input: a tone in noise, in the 16-bit range.
let seed = 7;
const input = new Float32Array(480 * frames);
for (let i = 0; i < input.length; ++i) {
  seed = (seed * 1103515245 + 12345) & 0x7fffffff;
  input[i] = 8000 * Math.sin(i * 0.0314) + 3000 * (seed / 0x7fffffff - 0.5);
}
const times = new Float64Array(frames);
for (let f = 0; f < frames; ++f) {
  new Float32Array(memory.buffer, frame, 480).set(input.subarray(f * 480, f * 480 + 480));
  const start = process.hrtime.bigint();
  e.j(state, frame, frame);
  times[f] = Number(process.hrtime.bigint() - start) / 1000;
}
// The first frames warm up the JIT; figures are over the rest.
const steady = Array.from(times.slice(Math.min(200, frames / 4))).sort((a, b) => a - b);
const mean = steady.reduce((a, b) => a + b, 0) / steady.length;
console.log(`mean_us ${mean.toFixed(3)}`);
console.log(`p99_us ${steady[Math.floor(steady.length * 0.99)].toFixed(3)}`);
e.h(state);
