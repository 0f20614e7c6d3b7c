function ok(
