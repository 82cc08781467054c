# Makes the one-file page: the template with the core, the worker's and the page's scripts and
# the Polish catalogue (in base64) inlined.
import base64
import sys

template, worker, zip_maker, page, core, catalogue, out = sys.argv[1:8]
worker_source = '\n'.join(open(name).read() for name in (core, zip_maker, worker))
page_source = open(page).read()
for source in (worker_source, page_source):
    assert '</script' not in source.lower()
parts = {
    '@WORKER_SOURCE@': worker_source,
    '@PAGE_SOURCE@': page_source,
    '@POLISH_CATALOGUE@': base64.b64encode(open(catalogue, 'rb').read()).decode(),
}
text = open(template).read()
for name, value in parts.items():
    text = text.replace(name, value)
open(out, 'w').write(text)
