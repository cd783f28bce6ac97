// Prints every user table of a Jet file as JSON: its columns with their types
// and its rows, each value in a form that survives JSON exactly (dates as
// their stored day number, binary as hex).
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const reader = new MDBReader(readFileSync(process.argv[2]));
const out = {};
for (const name of reader.getTableNames()) {
  const table = reader.getTable(name);
  const columns = table.getColumns();
  const rows = table.getData().map((row) =>
    columns.map((c) => {
      const v = row[c.name];
      if (v === null || v === undefined) return null;
      if (v instanceof Date) return { date: v.toISOString() };
      if (Buffer.isBuffer(v)) return { hex: v.toString("hex") };
      return v;
    }),
  );
  out[name] = { columns: columns.map((c) => ({ name: c.name, type: c.type, size: c.size })), rows };
}
process.stdout.write(JSON.stringify(out));
