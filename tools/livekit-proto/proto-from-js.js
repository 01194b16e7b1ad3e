#!/usr/bin/env node
// Writes the LiveKit engine's request and event schema as one .proto file,
// read back from the protobuf-es v1 JavaScript that the pinned package ships
// (proto/*_pb.js), so that protoc can generate C++ for exactly that schema.
//
//   node proto-from-js.js <@livekit/rtc-ffi-bindings folder> <output.proto>
//        [--keep Message.member,Message.member,...]
//
// --keep narrows the oneofs of the named messages to the listed members and
// drops every type that is then unreachable from FfiRequest, FfiResponse and
// FfiEvent. The generated C++ shrinks to what the client uses; what the engine
// sends in a dropped member is skipped by the parser as an unknown field.
"use strict";

const fs = require("fs");
const path = require("path");

const [pkgDir, outFile, ...rest] = process.argv.slice(2);
const keep = new Map(); // message local name -> Set of oneof member names
if (rest.length) {
  if (rest[0] !== "--keep" || rest.length !== 2) {
    console.error("usage: proto-from-js.js <package folder> <output.proto> [--keep list]");
    process.exit(2);
  }
  for (const entry of rest[1].split(",").filter(Boolean)) {
    const [message, member] = entry.split(".");
    if (!keep.has(message)) keep.set(message, new Set());
    keep.get(message).add(member);
  }
}
if (!pkgDir || !outFile) {
  console.error("usage: proto-from-js.js <package folder> <output.proto>");
  process.exit(2);
}

// The package's own protobuf runtime, resolved from where the package lives.
const { proto2 } = require(require.resolve("@bufbuild/protobuf", { paths: [pkgDir] }));

const PACKAGE = "livekit.proto";
const SCALARS = {
  1: "double", 2: "float", 3: "int64", 4: "uint64", 5: "int32", 6: "fixed64", 7: "fixed32",
  8: "bool", 9: "string", 12: "bytes", 13: "uint32", 15: "sfixed32", 16: "sfixed64",
  17: "sint32", 18: "sint64",
};

function fail(message) {
  console.error(`proto-from-js: ${message}`);
  process.exit(1);
}

const protoDir = path.join(pkgDir, "proto");
const files = fs.readdirSync(protoDir).filter((f) => f.endsWith("_pb.js")).sort();
if (files.length === 0) fail(`no *_pb.js in ${protoDir}`);

// typeName -> { kind: "message" | "enum", type }
const types = new Map();
function enumTypeOf(value) {
  try {
    return proto2.getEnumType(value);
  } catch {
    return null;
  }
}
function collect(name, value) {
  if (!value) return;
  if (typeof value === "function" && value.typeName && value.fields) {
    types.set(value.typeName, { kind: "message", type: value });
    for (const field of value.fields.list()) {
      if (field.kind === "message") collect(field.T.typeName, field.T);
      if (field.kind === "enum") types.set(field.T.typeName, { kind: "enum", type: field.T });
      if (field.kind === "map" && field.V.kind === "message") collect(field.V.T.typeName, field.V.T);
      if (field.kind === "map" && field.V.kind === "enum")
        types.set(field.V.T.typeName, { kind: "enum", type: field.V.T });
    }
  } else if (typeof value === "object") {
    const enumType = enumTypeOf(value);
    if (enumType) types.set(enumType.typeName, { kind: "enum", type: enumType });
  }
}
for (const file of files) {
  for (const [name, value] of Object.entries(require(path.resolve(protoDir, file)))) {
    collect(name, value);
  }
}
if (types.size === 0) fail("no message or enum types found");

for (const typeName of types.keys()) {
  if (!typeName.startsWith(PACKAGE + ".")) fail(`type outside ${PACKAGE}: ${typeName}`);
}
if (!types.has(`${PACKAGE}.FfiRequest`) || !types.has(`${PACKAGE}.FfiEvent`)) {
  fail("FfiRequest or FfiEvent missing from the schema");
}

const local = (typeName) => typeName.slice(PACKAGE.length + 1);

// The fields each message keeps, after --keep.
const fieldsOf = new Map();
for (const [typeName, { kind, type }] of types) {
  if (kind !== "message") continue;
  const wanted = keep.get(local(typeName));
  let fields = type.fields.list();
  if (wanted) {
    const known = new Set(fields.filter((f) => f.oneof).map((f) => f.name));
    for (const member of wanted) {
      if (!known.has(member)) fail(`--keep: ${local(typeName)} has no oneof member ${member}`);
    }
    fields = fields.filter((f) => !f.oneof || wanted.has(f.name));
  }
  fieldsOf.set(typeName, fields);
}
for (const message of keep.keys()) {
  if (!fieldsOf.has(`${PACKAGE}.${message}`)) fail(`--keep: no message ${message}`);
}

// Types reachable from the three envelopes (nested types keep their parents).
const reachable = new Set();
function reach(typeName) {
  if (reachable.has(typeName)) return;
  reachable.add(typeName);
  const name = local(typeName);
  if (name.includes(".")) reach(`${PACKAGE}.${name.slice(0, name.lastIndexOf("."))}`);
  for (const field of fieldsOf.get(typeName) || []) {
    const target = field.kind === "map" ? field.V : field;
    if (target.kind === "message" || target.kind === "enum") reach(target.T.typeName);
  }
}
for (const root of ["FfiRequest", "FfiResponse", "FfiEvent"]) reach(`${PACKAGE}.${root}`);
for (const typeName of [...types.keys()]) {
  if (!reachable.has(typeName)) types.delete(typeName);
}

// Nesting follows the dotted type names: "livekit.proto.A.B" lives in A.
const children = new Map();
for (const typeName of types.keys()) {
  const name = local(typeName);
  const parent = name.includes(".") ? name.slice(0, name.lastIndexOf(".")) : "";
  if (parent && !types.has(`${PACKAGE}.${parent}`)) fail(`parent of ${typeName} missing`);
  if (!children.has(parent)) children.set(parent, []);
  children.get(parent).push(typeName);
}

const ref = (typeName) => `.${typeName}`;
function fieldType(field) {
  switch (field.kind) {
    case "scalar":
      if (!SCALARS[field.T]) fail(`unknown scalar type ${field.T}`);
      return SCALARS[field.T];
    case "enum":
    case "message":
      return ref(field.T.typeName);
    case "map": {
      const value = field.V.kind === "scalar" ? SCALARS[field.V.T] : ref(field.V.T.typeName);
      return `map<${SCALARS[field.K]}, ${value}>`;
    }
    default:
      fail(`unknown field kind ${field.kind}`);
  }
}
function fieldLine(field, inOneof) {
  let label = "";
  if (!inOneof && field.kind !== "map") {
    if (field.repeated) label = "repeated ";
    else if (field.req) label = "required ";
    else label = "optional ";
  }
  const options = [];
  if (field.repeated && field.packed) options.push("packed = true");
  if (field.default !== undefined) {
    if (field.kind === "enum") {
      const value = field.T.values.find((v) => v.no === field.default);
      options.push(`default = ${value.name}`);
    } else if (typeof field.default === "string") {
      options.push(`default = ${JSON.stringify(field.default)}`);
    } else {
      options.push(`default = ${String(field.default)}`);
    }
  }
  const suffix = options.length ? ` [${options.join(", ")}]` : "";
  return `${label}${fieldType(field)} ${field.name} = ${field.no}${suffix};`;
}

const out = [];
function emit(typeName, indent) {
  const pad = "  ".repeat(indent);
  const { kind, type } = types.get(typeName);
  const name = local(typeName).split(".").pop();
  if (kind === "enum") {
    out.push(`${pad}enum ${name} {`);
    for (const value of type.values) out.push(`${pad}  ${value.name} = ${value.no};`);
    out.push(`${pad}}`);
    return;
  }
  out.push(`${pad}message ${name} {`);
  for (const child of children.get(local(typeName)) || []) emit(child, indent + 1);
  const fields = fieldsOf.get(typeName);
  const done = new Set();
  for (const field of fields) {
    if (field.oneof) {
      if (done.has(field.oneof.name)) continue;
      done.add(field.oneof.name);
      out.push(`${pad}  oneof ${field.oneof.name} {`);
      for (const member of fields.filter((f) => f.oneof === field.oneof)) {
        out.push(`${pad}    ${fieldLine(member, true)}`);
      }
      out.push(`${pad}  }`);
    } else {
      out.push(`${pad}  ${fieldLine(field, false)}`);
    }
  }
  out.push(`${pad}}`);
}

const header = [
  "// Generated at build time from the pinned @livekit/rtc-ffi-bindings package.",
  'syntax = "proto2";',
  `package ${PACKAGE};`,
  "option optimize_for = LITE_RUNTIME;",
  "",
];
for (const typeName of children.get("") || []) emit(typeName, 0);
fs.mkdirSync(path.dirname(outFile), { recursive: true });
fs.writeFileSync(outFile, header.concat(out).join("\n") + "\n");
console.log(`proto-from-js: ${types.size} types -> ${outFile}`);
